// The editor window in the clipboard-viewer chain.
#include "WindowFixture.h"
#include "window/EditorFrame.h"

namespace window_tests {
namespace {

// The cases trace a 500 ms rule. From a join at 1000, 1499 is refused and 1500 is allowed. A join
// tick of 0 is always allowed, and an inactive host is always refused. Across the wrap, 0xFFFFFF00
// to 0x10 is 0x110 (272) ms and is refused, while 0xFFFFFF00 to 0x200 is 0x300 (768) ms and is
// allowed.
TEST(ClipboardRule, ANotificationSoonAfterJoiningIsOnlyForwarded) {
    struct Case {
        DWORD joinTick, now;
        bool hostActive, allowed;
    } cases[] = {
        {1000, 1000, true, false},        {1000, 1499, true, false},
        {1000, 1500, true, true},         {0, 10, true, true},
        {1000, 9000, false, false},       {0xFFFFFF00u, 0x10, true, false},
        {0xFFFFFF00u, 0x200, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardCheckAllowed(c.joinTick, c.now, c.hostActive), c.allowed)
            << c.joinTick << " " << c.now << " " << c.hostActive;
}

// A viewer that stands behind the editor in the chain and counts what reaches it. On its first
// notification it sends one back to the editor, as a misbehaving viewer would.
struct Viewer {
    static inline int draws = 0;
    static inline int chainChanges = 0;
    static inline HWND echoTo = nullptr;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_DRAWCLIPBOARD) {
            ++draws;
            // echoTo is cleared before the send, so the viewer echoes only once and the editor's
            // forwarding of that echo is not echoed back again.
            if (HWND editor = echoTo) {
                echoTo = nullptr;
                SendMessageW(editor, WM_DRAWCLIPBOARD, 0, 0);
            }
            return 0;
        }
        if (m == WM_CHANGECBCHAIN) {
            ++chainChanges;
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
};

class ClipboardChain : public WindowTest {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Viewer::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PmTestClipboardViewer";
        RegisterClassW(&wc);
        viewer_ = CreateWindowW(L"PmTestClipboardViewer", L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr,
                                nullptr, wc.hInstance, nullptr);
        // SetClipboardViewer puts the viewer at the head of the chain and returns the old head.
        // The editor joins later and stands in front of it, which is why nextClipboardViewer is
        // expected to be viewer_.
        afterViewer_ = SetClipboardViewer(viewer_);
        // Joining makes the system send WM_DRAWCLIPBOARD to the new viewer, so the counters are
        // zeroed after the join.
        Viewer::draws = Viewer::chainChanges = 0;
    }
    void TearDown() override {
        // Destroying the editor windows first takes the editor out of the chain before the viewer
        // removes itself and relinks afterViewer_.
        WindowTest::TearDown();
        ChangeClipboardChain(viewer_, afterViewer_);
        DestroyWindow(viewer_);
    }
    HWND viewer_ = nullptr;
    HWND afterViewer_ = nullptr;
};

TEST_F(ClipboardChain, ShowJoinsHideLeavesAndNotificationsAreForwardedOnce) {
    Enter({});
    HWND h = Create(true);
    EditorWindow* rec = Record(h);
    ASSERT_EQ(table_->ShowEditorWindow(h), 1);
    ASSERT_TRUE(rec->inClipboardChain);
    EXPECT_EQ(rec->nextClipboardViewer, viewer_);
    // Lets any notifications from the join arrive before draws is zeroed.
    Pump(20);
    Viewer::draws = 0;
    // A join tick of now puts the notification inside the 500 ms window. The editor must still
    // forward it, and it then clears the tick.
    rec->clipboardJoinTick = GetTickCount();
    SendMessageW(h, WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_EQ(Viewer::draws, 1) << "passed on even within 500 ms of joining";
    EXPECT_EQ(rec->clipboardJoinTick, 0u) << "the join tick is used up";
    // During the editor's next forwarding, the viewer sends a notification back into the editor
    // while the editor is still inside its own handler.
    Viewer::echoTo = h;
    SendMessageW(h, WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_EQ(Viewer::draws, 2) << "the echo from the next viewer is not passed on again";
    EXPECT_FALSE(rec->forwardingDrawClipboard);
    table_->HideEditorWindow(h);
    EXPECT_FALSE(rec->inClipboardChain);
    EXPECT_EQ(rec->nextClipboardViewer, nullptr);
}

TEST_F(ClipboardChain, ChainChangesAreFollowedOrPassedOn) {
    Enter({});
    HWND h = Create(true);
    EditorWindow* rec = Record(h);
    ASSERT_EQ(table_->ShowEditorWindow(h), 1);
    ASSERT_EQ(rec->nextClipboardViewer, viewer_);
    HWND stranger = host_->ParentWindow();
    // wParam names the window leaving the chain. When it is not the editor's next viewer, the
    // message is passed on and the next viewer stays the same.
    SendMessageW(h, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(stranger), 0);
    EXPECT_EQ(Viewer::chainChanges, 1) << "someone else leaving: passed on";
    EXPECT_EQ(rec->nextClipboardViewer, viewer_);
    // When the leaving window is the next viewer, the editor takes lParam as its new next viewer
    // and does not pass the message on, so the count stays at 1.
    SendMessageW(h, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(viewer_),
                 reinterpret_cast<LPARAM>(afterViewer_));
    EXPECT_EQ(rec->nextClipboardViewer, afterViewer_) << "the next viewer leaving: followed";
    EXPECT_EQ(Viewer::chainChanges, 1);
    // Put the viewer back behind the editor so the chain stays whole for TearDown.
    rec->nextClipboardViewer = viewer_;
}

}  // namespace
}  // namespace window_tests
