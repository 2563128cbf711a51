// An editor window's life through the slots: creation in both modes, show, hide, close, body-only
// switching, DPI changes and the failure values for handles that are not editor windows.
#include <algorithm>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "testhost/HostFiles.h"
#include "window/EditorFrame.h"
#include "window/EditorWindowOps.h"
#include "window/ToolbarInternal.h"

namespace window_tests {
namespace {

class WindowLife : public WindowTest {};

TEST_F(WindowLife, CreateMakesAShownChildOfTheHostWithALiveRecord) {
    Enter({});
    struct Case {
        bool bodyOnly;
        int field;
    } cases[] = {{false, kFieldFrom}, {true, kFieldBody}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyOnly ? "body only" : "full");
        HWND h = Create(c.bodyOnly);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ClassOf(h), kEditorWindowClass);
        EXPECT_EQ(GetParent(h), host_->ParentWindow());
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & 0xFFFF0000u, 0x56000000u)
            << "WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, shown";
        EditorWindow* rec = Record(h);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->magic, kEditorWindowSignature);
        EXPECT_EQ(rec->window, h);
        EXPECT_EQ(rec->bodyOnly, c.bodyOnly);
        EXPECT_EQ(table_->GetBareMode(h), c.bodyOnly ? 1 : 0);
        EXPECT_EQ(rec->currentField, c.field);
        EXPECT_EQ(rec->caretPoint.x, -1);
        EXPECT_TRUE(rec->firstFocusAfterLoad);
        EXPECT_TRUE(rec->area != nullptr) << "the editing area inside the editor window";
        EXPECT_EQ(rec->headerPane != nullptr, !c.bodyOnly) << "the header pane in full mode";
        EXPECT_EQ(rec->toolbarHost != nullptr, !c.bodyOnly) << "the toolbar strip in full mode";
        // In full mode the toolbar height is the button size at the window's DPI plus 9; body-only
        // windows have none.
        EXPECT_EQ(rec->toolbarHeight, c.bodyOnly ? 0 : ToolbarButtonSize(0, rec->dpi) + 9);
    }
}

TEST_F(WindowLife, ShowAfterHideBringsBackNeitherHeaderPaneNorToolbar) {
    Enter({});
    HWND h = Create();
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    // The real pane, filled from a mail with address fields (the host makes a helper for each
    // address row), and a stand-in for the toolbar strip.
    HWND pane = rec->headerPane;
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(table_->LoadMailBody(h, "To: a@example.com\r\nCc: b@example.com\r\n\r\n", "<p>x</p>",
                                   "", 3),
              1);
    EXPECT_GT(host_->liveAddressHelpers, 0) << "helpers for the address rows";
    // A static child stands in for the toolbar strip, parented to the editor window, so its
    // destruction on hide can be seen through IsWindow.
    HWND strip = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 60, 10, 24, h, nullptr,
                               nullptr, nullptr);
    rec->toolbarHost = strip;
    rec->toolbarHeight = 24;
    // Cleared so that hiding is seen to set it again.
    rec->firstFocusAfterLoad = false;

    // HideEditorWindow answers nonzero because the window was visible.
    EXPECT_NE(table_->HideEditorWindow(h), 0) << "the window was visible";
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_EQ(rec->headerPane, nullptr);
    EXPECT_FALSE(IsWindow(strip));
    EXPECT_EQ(host_->liveAddressHelpers, 0) << "every helper released through the host";
    EXPECT_EQ(rec->toolbarHeight, 0);
    EXPECT_EQ(rec->caretAdvance, 0);
    // Hiding resets the window's state: From becomes current again, a focus recheck is flagged and
    // the window leaves the clipboard chain.
    EXPECT_EQ(rec->currentField, kFieldFrom);
    EXPECT_TRUE(rec->focusRecheck);
    EXPECT_TRUE(rec->firstFocusAfterLoad);
    EXPECT_FALSE(rec->inClipboardChain);

    // Showing rejoins the clipboard chain but builds no new pane or toolbar.
    EXPECT_EQ(table_->ShowEditorWindow(h), 1);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(rec->headerPane, nullptr);
    EXPECT_EQ(rec->toolbarHost, nullptr);
    EXPECT_TRUE(rec->inClipboardChain);
    EXPECT_EQ(table_->HideEditorWindow(h) != 0, true);
}

TEST_F(WindowLife, SetBareModeSwitchesBothWays) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    // Caret and address state set first, so the switch to body-only is seen to clear them.
    rec->caretAdvance = 4;
    rec->caretClickDone = true;
    rec->addressFieldFocused = true;
    EXPECT_EQ(table_->SetBareMode(h, 1), 1);
    EXPECT_EQ(table_->GetBareMode(h), 1);
    EXPECT_EQ(rec->currentField, kFieldBody);
    EXPECT_EQ(rec->caretAdvance, 0);
    EXPECT_FALSE(rec->addressFieldFocused);
    EXPECT_FALSE(rec->caretClickDone);
    // Set again to show that the switch back to full mode clears it too.
    rec->caretClickDone = true;
    EXPECT_EQ(table_->SetBareMode(h, 0), 1);
    EXPECT_EQ(table_->GetBareMode(h), 0);
    EXPECT_EQ(rec->currentField, kFieldFrom);
    EXPECT_FALSE(rec->caretClickDone);
}

TEST_F(WindowLife, DpiChangeFrom96To144ScalesA60PixelHeaderTo90) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    rec->dpi = 96;
    // The top of 5 becomes 0: the rect is rebuilt from the top with the scaled height, 60 * 144 /
    // 96 = 90.
    rec->headerRect = RECT{0, 5, 300, 65};
    rec->headerHeight = 60;
    rec->editHeight = 21;
    rec->lineHeight = 15;
    host_->ClearLog();
    EXPECT_EQ(table_->NotifyDpiChangedAfter(h, 144), 1);
    EXPECT_EQ(rec->headerRect.top, 0);
    EXPECT_EQ(rec->headerRect.bottom, 90);
    EXPECT_EQ(rec->headerHeight, 90);
    EXPECT_EQ(rec->editHeight, 32) << "(21 * 144 + 48) / 96";
    EXPECT_EQ(rec->lineHeight, 23) << "(15 * 144 + 48) / 96";
    EXPECT_EQ(rec->dpi, 144);
    // The zoom DPI follows the window's new DPI.
    EXPECT_EQ(rec->zoomDpi, 144) << "the zoom follows the new DPI";
    auto log = host_->LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].text.rfind("HtmlEditor: NotifyDpiChangedAfter 96 --> 144 ", 0), 0u)
        << log[0].text;
    // The same DPI answers 0 and leaves the heights as they were.
    EXPECT_EQ(table_->NotifyDpiChangedAfter(h, 144), 0) << "the same DPI changes nothing";
    EXPECT_EQ(rec->headerHeight, 90);
}

TEST_F(WindowLife, DpiMessagesFollowTheWindowsOwnDpi) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    const int windowDpi = rec->dpi;  // what the window's DPI is here
    // The parent's notice posts the private message, which does the work.
    const UINT triggers[] = {kMsgDpiChangedAfter, WM_DPICHANGED_AFTERPARENT};
    for (UINT trigger : triggers) {
        SCOPED_TRACE(trigger);
        // A faked DPI twice the real one with a 120-pixel header; recalculating to the real DPI
        // gives 120 * d / (2 * d) = 60.
        rec->dpi = windowDpi * 2;
        rec->headerRect = RECT{0, 0, 300, 120};
        host_->ClearLog();
        // Sent, then pumped so the private message posted by the parent's notice also runs.
        SendMessageW(h, trigger, 0, 0);
        Pump(50);
        EXPECT_EQ(rec->dpi, windowDpi);
        EXPECT_EQ(rec->headerRect.bottom, 60);
        std::vector<std::string> lines;
        for (const HostLogLine& line : host_->LogLines()) lines.push_back(line.text);
        const std::string done = "HtmlEditor: DPICHANGED_AFTER " + std::to_string(windowDpi * 2) +
                                 " --> " + std::to_string(windowDpi);
        EXPECT_NE(std::find(lines.begin(), lines.end(), done), lines.end());
        const bool noticed = std::find(lines.begin(), lines.end(),
                                       "HtmlEditor: WM_DPICHANGED_AFTERPARENT") != lines.end();
        // Only the parent's notice logs its own line before the shared work.
        EXPECT_EQ(noticed, trigger == WM_DPICHANGED_AFTERPARENT);
    }
}

TEST(DpiScaling, RoundsToTheNearestPixel) {
    struct Case {
        int value, newDpi, oldDpi, expected;
    } cases[] = {{60, 144, 96, 90}, {61, 144, 96, 92}, {90, 96, 144, 60},
                 {7, 120, 96, 9},   {0, 144, 96, 0},   {1, 96, 192, 1}};
    // Rounds half up as (value * newDpi + oldDpi / 2) / oldDpi: 61 gives (8784 + 48) / 96 = 92,
    // and 1 at 96 from 192 gives (96 + 96) / 192 = 1.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleForDpi(c.value, c.newDpi, c.oldDpi), c.expected)
            << c.value << " " << c.oldDpi << "->" << c.newDpi;
}

TEST_F(WindowLife, LayoutPlacesTheHeaderPaneOnlyInFullMode) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    HWND pane = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, h, nullptr,
                              nullptr, nullptr);
    rec->headerPane = pane;
    rec->headerRect = RECT{0, 0, 10, 70};
    SetWindowPos(h, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    RECT placed{};
    GetWindowRect(pane, &placed);
    // The pane is placed at the header rect's height of 70 and the editor's full width of 400.
    EXPECT_EQ(placed.bottom - placed.top, 70);
    EXPECT_EQ(placed.right - placed.left, 400);
    DestroyWindow(pane);
    rec->headerPane = nullptr;
}

// Every slot that takes a window answers its failure value for anything but a live editor window.
TEST_F(WindowLife, SlotsRefuseWindowsWithoutALiveRecord) {
    Enter({});
    HWND editor = Create();
    EditorWindow* rec = Record(editor);
    HWND foreign = host_->ParentWindow();
    for (int round = 0; round < 3; ++round) {
        // Round 0 passes null, round 1 the host's own window, round 2 the editor window with its
        // signature cleared.
        HWND h = round == 0 ? nullptr : round == 1 ? foreign : editor;
        if (round == 2) rec->magic = 0;  // the record's signature is gone
        SCOPED_TRACE(round);
        // Sentinel values show whether a refused slot writes its outputs.
        int column = 7, line = 8;
        MSG msg{h, WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_EQ(table_->ShowEditorWindow(h), 0);
        EXPECT_EQ(table_->HideEditorWindow(h), 0);
        EXPECT_EQ(table_->GetEngineWindow(h), nullptr);
        EXPECT_EQ(table_->PreTranslateEditorMessage(h, &msg), 0);
        EXPECT_EQ(table_->GetBareMode(h), 0);
        EXPECT_EQ(table_->HasSelection(h), 0);
        EXPECT_EQ(table_->SetBareMode(h, 1), 0);
        EXPECT_EQ(table_->IsEngineBusy(h), 0);
        EXPECT_EQ(table_->NotifyDpiChangedAfter(h, 144), 0);
        EXPECT_EQ(table_->HideEditorWindowToText(h, &column, &line, 0), 0);
        EXPECT_EQ(table_->GetPendingCaretMoves(h), 0);
        // RestoreEditorFocus returns nothing; it only must not act.
        table_->RestoreEditorFocus(h);
        EXPECT_EQ(column, 7);
        EXPECT_EQ(line, 8);
        EXPECT_EQ(table_->CloseEditorWindowToText(h, &column, &line, 0), 0);
        EXPECT_EQ(table_->CloseEditorWindow(h), 0);
        EXPECT_EQ(column, 7) << "outputs untouched";
    }
    EXPECT_TRUE(IsWindowVisible(editor)) << "a refused slot leaves the window alone";
    EXPECT_TRUE(IsWindow(foreign));
    // The signature is restored so teardown can close the window normally.
    rec->magic = kEditorWindowSignature;
}

TEST_F(WindowLife, CloseToTextAnswersUnknownCaretAndCloses) {
    Enter({});
    HWND h = Create();
    int column = 3, line = 4;
    // The last argument 0 asks for the window to be destroyed; -1 in both outputs means the caret
    // position is unknown.
    EXPECT_EQ(table_->CloseEditorWindowToText(h, &column, &line, 0), 1);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(line, -1);
    EXPECT_FALSE(IsWindow(h)) << "ReuseWindow 0 destroys";
}

TEST_F(WindowLife, PendingCaretMovesNeedTheBodyFocusedAndExpireAfterOneSecond) {
    // The test copy of the editor library lets the test hold the editor's clock.
    EditorSetup setup;
    setup.editorFolder = ProgramFolder() + L"fixtures\\seam";
    Enter(setup);
    using HoldClock = void(PMCALL*)(DWORD);
    auto hold = reinterpret_cast<HoldClock>(GetProcAddress(host_->EditorModule(), "SeamHoldClock"));
    ASSERT_NE(hold, nullptr) << "the test copy of the editor library";
    struct ReleaseClock {
        HoldClock hold;
        ~ReleaseClock() { hold(0); }
    } release{hold};
    HWND h = Create(true);
    EditorWindow* rec = Record(h);
    // The clock is held before the load, so the one-second span is measured from the first answer,
    // not from the load.
    hold(100000);
    // The last argument, 3, is the count GetPendingCaretMoves later answers.
    ASSERT_EQ(table_->LoadMailBody(h, "Subject: a\r\n\r\n", "<p>first</p>", "", 3), 1);
    // The body counts as focused when the editing area's focus target holds the focus.
    HWND body = table_->GetEngineWindow(h);
    ASSERT_NE(body, nullptr);
    SetFocus(body);
    ASSERT_EQ(GetFocus(), body);
    // The body must be both current and focused; each condition alone answers 0.
    rec->currentField = kFieldFrom;
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 0) << "a header field is current";
    rec->currentField = kFieldBody;
    SetFocus(host_->ParentWindow());
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 0) << "the focus is elsewhere";
    SetFocus(body);
    hold(100500);
    // The first nonzero answer at 100500 starts the span: 101499 still answers 3 and 101500, 1000
    // ms later, answers 0.
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 3) << "the first answer starts the second";
    hold(101499);
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 3);
    hold(101500);
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 0) << "a second after the first answer";

    // The next mail in the same window gets a second of its own.
    ASSERT_EQ(table_->LoadMailBody(h, "Subject: b\r\n\r\n", "<p>second</p>", "", 2), 1);
    SetFocus(body);
    rec->currentField = kFieldBody;
    hold(200000);
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 2) << "the last mail's second is not this one's";
    hold(200999);
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 2);
    hold(201000);
    EXPECT_EQ(table_->GetPendingCaretMoves(h), 0);
}

TEST_F(WindowLife, RestoreEditorFocusActsOnlyAfterAnAltHandOver) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    // The flag is not set, so the focus stays in the host's window.
    SetFocus(host_->ParentWindow());
    table_->RestoreEditorFocus(h);
    EXPECT_EQ(GetFocus(), host_->ParentWindow());
    rec->altKeyFocus = true;
    table_->RestoreEditorFocus(h);
    EXPECT_FALSE(rec->altKeyFocus);
    EXPECT_EQ(GetFocus(), GetDlgItem(rec->headerPane, 1013)) << "the current field: From";
}

}  // namespace
}  // namespace window_tests
