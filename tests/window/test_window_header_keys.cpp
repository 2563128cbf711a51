// The keys of a full-mode editor window through slot 10 and the engine library's Tab: the walk
// through the header fields and the editing area, Tab in the body, Alt+Down and Esc.
#include "HeaderPaneFixture.h"
#include "testhost/HostFiles.h"
#include "window/HeaderPane.h"

namespace window_tests {
namespace {

// Counts the characters sent to one window while it lives.
class SentChars {
public:
    // Target and text live in static members because the hook procedure gets no object pointer, so
    // only one SentChars can usefully be live at a time; each new one clears what the last one
    // gathered. The WH_CALLWNDPROC hook is installed for the current thread only and sees messages
    // sent to window procedures there.
    explicit SentChars(HWND target) {
        target_ = target;
        chars_.clear();
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Proc, nullptr, GetCurrentThreadId());
    }
    // Unhooking at the end of the scope stops the count; the gathered text stays in the static
    // string until the next SentChars clears it.
    ~SentChars() { UnhookWindowsHookEx(hook_); }
    const std::wstring& Chars() const { return chars_; }

private:
    // Records the character code of each WM_CHAR sent to the watched window when the hook code is
    // HC_ACTION, and in every case passes the call on down the hook chain so the message itself is
    // not affected.
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && m->hwnd == target_ && m->message == WM_CHAR)
            chars_.push_back(static_cast<wchar_t>(m->wParam));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Shared by every instance, since the static hook procedure has to reach them without an
    // object.
    static inline HWND target_ = nullptr;
    static inline std::wstring chars_;
    HHOOK hook_ = nullptr;
};

// Key tests on one full-mode window; Start, FocusIsBody and Callbacks build on HeaderPaneTest's
// EnterPane, Fill, Record and Edit.
class HeaderKeys : public HeaderPaneTest {
protected:
    // A window on the engine with From, Subject and To shown (Cc and Bcc folded away).
    HWND Start(DWORD engine) {
        HWND h = EnterPane({engine});
        if (!h) return nullptr;
        // For engine 2 a missing IE-engine view is only a non-fatal failure: the window is still
        // filled, shown and returned.
        if (engine == 2 && !IeViewOf(Record(h)->area.get())) ADD_FAILURE() << "no IE-engine view";
        // Only From, Subject and To get values, so the Cc and Bcc rows stay folded, which the walk
        // through the rows below relies on.
        Fill(h, "From: f\r\nSubject: s\r\nTo: t\r\n");
        table_->ShowEditorWindow(h);
        // Lets the show and layout messages run before any key is sent.
        Pump(50);
        return h;
    }
    // True only when the focus is exactly the window GetEngineWindow returns, not one of its
    // children.
    bool FocusIsBody(HWND h) { return GetFocus() == table_->GetEngineWindow(h); }
    // The engine callbacks block sits directly after the editor function table; the offset is
    // counted in bytes, hence the cast through char.
    const PmEngineCallbacks& Callbacks() {
        return *reinterpret_cast<const PmEngineCallbacks*>(reinterpret_cast<const char*>(table_) +
                                                           sizeof(PmEditorFunctionTable));
    }
};

TEST_F(HeaderKeys, TabAndEnterWalkTheShownFieldsAndTheBody) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    // Row 0 is the From field's edit, where the walk starts.
    FocusRow(h, 0);
    ASSERT_EQ(GetFocus(), Edit(h, 0));
    struct Step {
        WPARAM key;
        bool shift;
        int field;  // where the focus is afterwards; 0 the body
    } steps[] = {
        {VK_TAB, false, kFieldSubject}, {VK_RETURN, false, kFieldTo},
        {VK_TAB, false, kFieldBody},  // the Cc row is folded: on to the body
        {VK_TAB, true, kFieldTo},     // back from the body over the folded rows
        {VK_TAB, true, kFieldSubject},  {VK_RETURN, true, kFieldFrom},
        {VK_TAB, true, kFieldBody},
    };
    // The loop maps a header field to its edit as Edit(h, field - 1); Enter moves like Tab, and
    // Shift reverses both, so Shift+Tab from From wraps back into the body.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << "key " << s.key << " shift " << s.shift << " to " << s.field);
        // Holds Shift for this step only; the keys are released when the iteration ends.
        HeldKeys held(s.shift, false);
        // Key answers 1 when the editor handled the key itself.
        EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, s.key), 1);
        EXPECT_EQ(rec->currentField, s.field);
        if (s.field == kFieldBody)
            EXPECT_TRUE(FocusIsBody(h));
        else
            EXPECT_EQ(GetFocus(), Edit(h, s.field - 1));
        // Only To is an address field among the shown rows, so the flag must be set exactly when
        // To is current.
        EXPECT_EQ(rec->addressFieldFocused, s.field == kFieldTo);
    }
    // The host heard of the To field's focus coming and going, twice.
    EXPECT_EQ(host_->addressFocusCalls, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(HeaderKeys, CtrlEnterAndTheHostsKeyFilterLeaveTheFieldAlone) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    FocusRow(h, 0);
    {
        // The second flag holds Ctrl; with it Enter is not a field move.
        HeldKeys held(false, true);
        Key(h, GetFocus(), WM_KEYDOWN, VK_RETURN);
        EXPECT_EQ(GetFocus(), Edit(h, 0)) << "Ctrl+Enter breaks the line instead of moving";
        EXPECT_EQ(Record(h)->currentField, kFieldFrom);
    }
    // Makes the host's key filter claim the next key; filteredKeys shows the key was offered to
    // the host before the editor acted.
    PaneHost().filterAnswer = 1;
    Key(h, GetFocus(), WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(PaneHost().filteredKeys.back(), static_cast<UINT>(VK_TAB));
    // Edit(h, 1) is Subject, where an unclaimed Tab would have gone.
    EXPECT_NE(GetFocus(), Edit(h, 1)) << "the host took the key: no walk";
    EXPECT_EQ(Record(h)->currentField, kFieldFrom);
}

TEST_F(HeaderKeys, ATabRightAfterOneTheEditorSynthesizedIsSwallowed) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    struct Case {
        DWORD age;
        int field;
    } cases[] = {{0, kFieldFrom}, {400, kFieldSubject}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        FocusRow(h, 0);
        // Backdates the synthesized Tab by the case's age in milliseconds.
        rec->tabTick = GetTickCount() - c.age;
        rec->engineTabPending = true;
        // Both a swallowed and a walked Tab answer 1, and either one ends the hand-over: tabTick
        // back to 0 and the pending flag cleared.
        EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, VK_TAB), 1);
        EXPECT_EQ(rec->currentField, c.field);
        EXPECT_EQ(rec->tabTick, 0u);
        EXPECT_FALSE(rec->engineTabPending);
    }
}

TEST_F(HeaderKeys, TabInTheIeBodyFirstTakesTheFocusThenInsertsFourSpaces) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    HWND body = table_->GetEngineWindow(h);
    ASSERT_NE(body, nullptr);
    // Waits up to 5 s for the engine to finish loading so the body takes the focus and the text.
    ASSERT_TRUE(PumpUntil([&] { return !table_->IsEngineBusy(h); }, 5000));
    // The body is already current while the focus sits in the host's window, so the first Tab must
    // only bring the focus in, not insert anything.
    rec->currentField = kFieldBody;
    SetFocus(host_->ParentWindow());  // outside the editing area: the first Tab only moves in
    Pump(20);
    ASSERT_FALSE(FocusIsBody(h));
    EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, VK_TAB), 1);
    EXPECT_TRUE(FocusIsBody(h));
    // Cleared so only the second Tab's change is counted.
    host_->modified.clear();
    {
        // The second Tab, with the body focused, must arrive as four WM_CHAR spaces sent to the
        // body window and one modification report.
        SentChars sent(body);
        EXPECT_EQ(Key(h, body, WM_KEYDOWN, VK_TAB), 1);
        EXPECT_EQ(sent.Chars(), L"    ");
    }
    EXPECT_EQ(host_->modified, std::vector<int>{1});
    EXPECT_TRUE(FocusIsBody(h));

    // Neither Tab leaves the body for a header field.
    EXPECT_EQ(rec->currentField, kFieldBody);
}

TEST_F(HeaderKeys, AltDownPressesTheFieldsButtonAndEscIsLeftToTheHost) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    // The To field's row index in the pane, looked up by kind rather than assumed.
    const int toRow = PaneStateOf(rec)->positionOf[kKindTo];
    FocusRow(h, toRow);
    // With Alt held the key comes as WM_SYSKEYDOWN; handled (1), it calls the host's picker once
    // with the row's label.
    EXPECT_EQ(Key(h, GetFocus(), WM_SYSKEYDOWN, VK_DOWN), 1);
    Pump(20);
    ASSERT_EQ(PaneHost().pickerCalls.size(), 1u);
    EXPECT_EQ(PaneHost().pickerCalls[0].label, "To:");
    // Esc answers 0 in a field: not handled, so the host gets it, and the focus stays in the To
    // edit.
    EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, VK_ESCAPE), 0);
    EXPECT_EQ(GetFocus(), Edit(h, toRow));
    rec->currentField = kFieldBody;
    SetFocus(table_->GetEngineWindow(h));
    Pump(20);
    // In the body with nothing selected Esc is also passed on.
    EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, VK_ESCAPE), 0) << "nothing selected";
}

TEST_F(HeaderKeys, AClickInTheIeBodyMakesItCurrent) {
    HWND h = Start(2);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    FocusRow(h, PaneStateOf(rec)->positionOf[kKindTo]);
    ASSERT_TRUE(rec->addressFieldFocused);
    host_->addressFocusCalls.clear();
    // A hand-built click at (5, 5) on the engine window, given to PreTranslateEditorMessage before
    // any dispatch.
    MSG msg{table_->GetEngineWindow(h), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)};
    // The click still goes on to the view, yet the editor makes the body current and reports that
    // the To field lost the focus.
    EXPECT_EQ(table_->PreTranslateEditorMessage(h, &msg), 0) << "the click goes on to the view";
    EXPECT_EQ(rec->currentField, kFieldBody);
    EXPECT_FALSE(rec->addressFieldFocused);
    EXPECT_EQ(host_->addressFocusCalls, std::vector<int>{1});
}

TEST_F(HeaderKeys, TheEngineLibrarysTabWalksIntoTheFieldsAndBack) {
    HWND h = Start(1);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    HWND widget = table_->GetEngineWindow(h);
    ASSERT_NE(widget, nullptr);
    struct Case {
        int reason;  // 1 Tab, 2 Shift+Tab
        int field;
    } cases[] = {{1, kFieldFrom}, {2, kFieldTo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        rec->currentField = kFieldBody;
        SetFocus(widget);
        Pump(20);
        // The call the engine library makes when its Tab leaves the document; it answers 1 at once
        // and the focus moves later through messages, hence the wait of up to 1 s. Tab lands on
        // From, Shift+Tab on To, the last shown field, and the hand-over stays pending.
        EXPECT_EQ(Callbacks().OnMoveFocusRequested(rec, c.reason), 1);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Edit(h, c.field - 1); }, 1000));
        EXPECT_EQ(rec->currentField, c.field);
        EXPECT_TRUE(rec->engineTabPending);
    }
    // Back into the body from the first field: the web content is handed a Tab to take the focus.
    // The host's loop swallows that Tab, so the focus stays in the body.
    FocusRow(h, 0);
    // As if a hand-over were still pending from an earlier engine Tab.
    rec->engineTabPending = true;
    PaneHost().filteredKeys.clear();
    {
        // Shift+Tab from From, the first field, goes back into the body.
        HeldKeys held(true, false);
        EXPECT_EQ(Key(h, GetFocus(), WM_KEYDOWN, VK_TAB), 1);
    }
    // Runs the host's own message loop, which offers keys to its filter, until both the pressed
    // Tab and the synthesized one were seen, then 300 ms more for late messages.
    HostPumpUntil(
        h, [] { return PaneHost().filteredKeys.size() >= 2; }, 1000);
    HostPump(h, 300);
    EXPECT_EQ(PaneHost().filteredKeys, (std::vector<UINT>{VK_TAB, VK_TAB}));
    EXPECT_EQ(rec->currentField, kFieldBody);
    EXPECT_TRUE(FocusIsBody(h));
    EXPECT_FALSE(rec->engineTabPending);
    EXPECT_EQ(rec->tabTick, 0u) << "the synthesized Tab came back and ended the hand-over";
}

TEST_F(HeaderKeys, ATabPressedInTheEngineLibrarysDocumentReachesTheFromField) {
    HWND h = Start(1);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    HWND widget = table_->GetEngineWindow(h);
    ASSERT_NE(widget, nullptr);
    rec->currentField = kFieldBody;
    SetFocus(widget);
    Pump(50);
    // PreTranslateEditorMessage leaves a Tab in the engine library's document to the engine.
    MSG msg{widget, WM_KEYDOWN, VK_TAB, 0x000F0001};
    EXPECT_EQ(table_->PreTranslateEditorMessage(h, &msg), 0) << "the engine's own key";
    // A real key-down and key-up pair posted to the widget, so the engine handles the Tab itself
    // and reports it back to the editor.
    PostMessageW(widget, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(widget, WM_KEYUP, VK_TAB, 0xC00F0001);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Edit(h, 0); }, 5000))
        << "the engine reports the Tab and timer 108 walks on";
    EXPECT_EQ(rec->currentField, kFieldFrom);
    // The hand-over stays pending, waiting for the synthesized Tab to come back.
    EXPECT_TRUE(rec->engineTabPending);
}

TEST_F(HeaderKeys, TheEngineLibrarysTabIndentsASelectionOnceAndKeepsTheFocus) {
    HWND h = Start(1);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    HWND widget = table_->GetEngineWindow(h);
    ASSERT_NE(widget, nullptr);
    rec->currentField = kFieldBody;
    SetFocus(widget);
    // Some text, all selected, through the engine library the editor loaded (asked for its
    // table again without changing its services or callbacks).
    HMODULE library =
        GetModuleHandleW((ProgramFolder() + L"fixtures\\seam\\PmHtmleEdgeSub.dll").c_str());
    ASSERT_NE(library, nullptr);
    auto entry = reinterpret_cast<PmFnEdgeSubEntry>(GetProcAddress(library, "EdgeSubEntry"));
    // Called with null arguments and 0, it returns the engine's function table.
    const PmEngineFunctionTable* engine = entry(nullptr, nullptr, 0);
    ASSERT_NE(engine, nullptr);
    engine->ReplaceBodyInnerHTML(EngineInstanceOf(rec->area.get()), L"<p>some text</p>");
    engine->ExecCommandValue(EngineInstanceOf(rec->area.get()), L"selectAll", nullptr);
    // Waits through the host's loop until the selection is visible to the editor.
    ASSERT_TRUE(HostPumpUntil(
        h, [&] { return table_->HasSelection(h) == 1; }, 3000));
    host_->modified.clear();
    PaneHost().filteredKeys.clear();
    // Two reports in quick succession: one indent; the synthesized Tab is swallowed.
    EXPECT_EQ(Callbacks().OnMoveFocusRequested(rec, 1), 1);
    EXPECT_EQ(Callbacks().OnMoveFocusRequested(rec, 1), 1);
    // After half a second the body must still hold the focus, with one modification and only one
    // Tab offered to the host's filter.
    HostPump(h, 500);
    EXPECT_EQ(host_->modified, std::vector<int>{1});
    EXPECT_EQ(rec->currentField, kFieldBody);
    EXPECT_TRUE(FocusIsBody(h));
    EXPECT_EQ(PaneHost().filteredKeys, std::vector<UINT>{VK_TAB});
}

}  // namespace
}  // namespace window_tests
