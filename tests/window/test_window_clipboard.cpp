// The editor window in the clipboard-viewer chain.
#include "WindowFixture.h"
#include "window/EditorFrame.h"

#include <string.h>

#include <string>

namespace window_tests {
namespace {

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
        afterViewer_ = SetClipboardViewer(viewer_);
        Viewer::draws = Viewer::chainChanges = 0;
    }
    void TearDown() override {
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
    Pump(20);
    Viewer::draws = 0;
    rec->clipboardJoinTick = GetTickCount();
    SendMessageW(h, WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_EQ(Viewer::draws, 1) << "passed on even within 500 ms of joining";
    EXPECT_EQ(rec->clipboardJoinTick, 0u) << "the join tick is used up";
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
    SendMessageW(h, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(stranger), 0);
    EXPECT_EQ(Viewer::chainChanges, 1) << "someone else leaving: passed on";
    EXPECT_EQ(rec->nextClipboardViewer, viewer_);
    SendMessageW(h, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(viewer_),
                 reinterpret_cast<LPARAM>(afterViewer_));
    EXPECT_EQ(rec->nextClipboardViewer, afterViewer_) << "the next viewer leaving: followed";
    EXPECT_EQ(Viewer::chainChanges, 1);
    // Put the viewer back behind the editor so the chain stays whole for TearDown.
    rec->nextClipboardViewer = viewer_;
}


// What a copy left on the clipboard, as the IE engine or another program writes it.
struct CopiedClip {
    const char* name;
    bool olePrivate;
    bool sourceUrl;
    const char* html;
    const wchar_t* text;
    const wchar_t* fixedText;  // the text after the fix-up
    bool marked;               // the editor's marker format is added
};

void PutCopy(HWND owner, const CopiedClip& c) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    auto put = [](UINT format, const void* bytes, size_t size) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        SetClipboardData(format, block);
    };
    put(RegisterClipboardFormatW(L"HTML Format"), c.html, strlen(c.html) + 1);
    put(CF_UNICODETEXT, c.text, (wcslen(c.text) + 1) * sizeof(wchar_t));
    const std::string ansi(c.text, c.text + wcslen(c.text));
    put(CF_TEXT, ansi.c_str(), ansi.size() + 1);
    const char one = 1;
    if (c.olePrivate) put(RegisterClipboardFormatW(L"Ole Private Data"), &one, 1);
    if (c.sourceUrl) put(RegisterClipboardFormatW(L"msSourceUrl"), L"about:blank", 24);
    CloseClipboard();
}

template <typename Char>
std::basic_string<Char> ClipboardText(UINT format) {
    std::basic_string<Char> text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(format)) {
        text = static_cast<const Char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST_F(ClipboardChain, CopiesOutOfTheIeEngineLoseTheirDoubledLineBreaksOnce) {
    const CopiedClip cases[] = {
        {"two DIV paragraphs", true, true, "<DIV>a</DIV><DIV>b</DIV>", L"a\r\n\r\nb", L"a\r\nb",
         true},
        {"three breaks in a row", true, true, "<DIV>a</DIV><DIV>b</DIV>", L"a\r\n\r\n\r\nb",
         L"a\r\n\r\nb", true},
        {"Word paragraphs", true, true, "<P class=\"MsoNormal\">a</P><P class=\"MsoNormal\">b</P>",
         L"a\r\n\r\nb", L"a\r\nb", true},
        {"no paragraph breaks in the HTML", true, true, "<SPAN>a</SPAN>", L"a\r\n\r\nb",
         L"a\r\n\r\nb", true},
        {"another program (no Ole Private Data)", false, true, "<DIV>a</DIV><DIV>b</DIV>",
         L"a\r\n\r\nb", L"a\r\n\r\nb", false},
        {"another program (no msSourceUrl)", true, false, "<DIV>a</DIV><DIV>b</DIV>",
         L"a\r\n\r\nb", L"a\r\n\r\nb", false},
    };
    Enter({});
    HWND h = Create(true);
    EditorWindow* rec = Record(h);
    ASSERT_EQ(table_->ShowEditorWindow(h), 1);
    const UINT marker = RegisterClipboardFormatW(L"KelvaroPmHtmlEditConved");
    for (const CopiedClip& c : cases) {
        SCOPED_TRACE(c.name);
        SetActiveWindow(host_->ParentWindow());
        ASSERT_EQ(GetActiveWindow(), GetAncestor(h, GA_ROOT));
        rec->clipboardJoinTick = 0;
        PutCopy(viewer_, c);
        rec->clipboardJoinTick = 0;
        SendMessageW(h, WM_DRAWCLIPBOARD, 0, 0);
        EXPECT_EQ(ClipboardText<wchar_t>(CF_UNICODETEXT), c.fixedText);
        const std::wstring fixed(c.fixedText);
        EXPECT_EQ(ClipboardText<char>(CF_TEXT), std::string(fixed.begin(), fixed.end()));
        EXPECT_EQ(IsClipboardFormatAvailable(marker) != FALSE, c.marked);
        // The same clipboard again: nothing changes.
        const DWORD sequence = GetClipboardSequenceNumber();
        rec->clipboardJoinTick = 0;
        SendMessageW(h, WM_DRAWCLIPBOARD, 0, 0);
        EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
        EXPECT_EQ(ClipboardText<wchar_t>(CF_UNICODETEXT), c.fixedText);
    }
}

}  // namespace
}  // namespace window_tests
