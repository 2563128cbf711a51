// Editor windows on the engine library against the real browser: never parked, the caret
// advance that waits for the host's macro, and the engine's callbacks.
#include <algorithm>

#include "WindowFixture.h"
#include "window/EditorWindowOps.h"
#include "window/ToolbarInternal.h"

namespace window_tests {
namespace {

class EngineWindow : public WindowTest {
protected:
    HWND CreateOnEngine(const EditorSetup& setup) {
        Enter(setup);
        HWND h = Create();
        // Fails the test without stopping it when the window was made but has no engine instance.
        if (h && EngineInstanceOf(Record(h)->area.get()) == nullptr)
            ADD_FAILURE() << "no engine instance";
        return h;
    }
};

TEST_F(EngineWindow, IsNeverParkedWhateverReuseSays) {
    // reuseWindow 2 with engine 1; whatever reuse says, closing must destroy the window rather
    // than park it.
    HWND h = CreateOnEngine({2, 1});
    ASSERT_NE(h, nullptr);
    ASSERT_NE(EngineInstanceOf(Record(h)->area.get()), nullptr);
    EXPECT_EQ(table_->CloseEditorWindow(h), 1);
    EXPECT_FALSE(IsWindow(h));
    // The next window gets an instance of its own, since none was kept from the closed one.
    HWND next = Create();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(EngineInstanceOf(Record(next)->area.get()), nullptr)
        << "a new window with its own instance";
}

TEST_F(EngineWindow, CaretAdvanceWaitsForTheHostMacroRetryingEvery300Ms) {
    HWND h = CreateOnEngine({0, 1});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(EngineInstanceOf(rec->area.get()), nullptr);
    // Puts the window in the state in which showing it arms a two-step caret advance in the body.
    rec->documentReady = true;
    rec->caretAdvance = 2;
    rec->currentField = kFieldBody;
    // With the host's macro flag on, each retry asks the host about the macro, and the host
    // records the tick of each question in macroQueries.
    TestHost::SetMacroExecuting(true);
    host_->macroQueries.clear();
    ASSERT_EQ(table_->ShowEditorWindow(h), 1);  // focuses the editing area and arms the advance
    ASSERT_TRUE(PumpUntil([&] { return host_->macroQueries.size() >= 4; }, 3000))
        << "asked " << host_->macroQueries.size() << " times";
    EXPECT_EQ(rec->caretAdvance, 2) << "nothing moves while the macro runs";
    const std::vector<DWORD> ticks = host_->macroQueries;
    for (size_t i = 1; i < ticks.size(); ++i) {
        // Each gap between questions must be 280-600 ms, around the 300 ms retry period; the
        // subtraction is unsigned, like the ticks.
        EXPECT_GE(ticks[i] - ticks[i - 1], 280u) << i;
        EXPECT_LE(ticks[i] - ticks[i - 1], 600u) << i;
    }
    TestHost::SetMacroExecuting(false);
    EXPECT_TRUE(PumpUntil([&] { return rec->caretAdvance == 0; }, 1500));
    const size_t asked = host_->macroQueries.size();
    // 700 ms covers two retry periods, so any retry left over would show up as a new question.
    Pump(700);
    EXPECT_EQ(host_->macroQueries.size(), asked) << "done: no more retries";
}

TEST_F(EngineWindow, CallbacksMarkTheDocumentAndArmTheirTimers) {
    HWND h = CreateOnEngine({0, 1});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(EngineInstanceOf(rec->area.get()), nullptr);
    // The callbacks are read from memory right after the function table, a layout this test
    // depends on.
    const PmEngineCallbacks& cb = *reinterpret_cast<const PmEngineCallbacks*>(
        reinterpret_cast<const char*>(table_) + sizeof(PmEditorFunctionTable));
    rec->currentField = kFieldFrom;
    rec->documentReady = false;
    cb.OnNavigationCompleted(rec);
    EXPECT_TRUE(rec->documentReady);
    rec->engineTabPending = true;
    rec->tabTick = 5;
    // A creation tick 2000 ms in the past means the window is more than a second past its load, so
    // the focus callback clears firstFocusAfterLoad.
    rec->engineCreatedTick = GetTickCount() - 2000;
    rec->firstFocusAfterLoad = true;
    cb.OnGotFocus(rec);
    EXPECT_EQ(rec->currentField, kFieldBody);
    EXPECT_FALSE(rec->engineTabPending);
    EXPECT_EQ(rec->tabTick, 0u);
    EXPECT_FALSE(rec->firstFocusAfterLoad) << "settled after a second";
    // Focus moves 1 and 2 are taken; 0 is not.
    EXPECT_EQ(cb.OnMoveFocusRequested(rec, 1), 1);
    EXPECT_EQ(cb.OnMoveFocusRequested(rec, 2), 1);
    EXPECT_EQ(cb.OnMoveFocusRequested(rec, 0), 0);
    EXPECT_EQ(cb.OnClick(rec, L"click"), 1);
    EXPECT_EQ(cb.OnGotFocus(nullptr), 0) << "a null context is ignored";
}

TEST_F(EngineWindow, ACompletedLoadInTheBodyFocusesTheEditingArea) {
    Enter({0, 1});
    HWND h = Create(true);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(EngineInstanceOf(rec->area.get()), nullptr);
    // Focus is moved to the host first, so a later move to the engine window can be seen.
    SetFocus(host_->ParentWindow());
    const PmEngineCallbacks& cb = *reinterpret_cast<const PmEngineCallbacks*>(
        reinterpret_cast<const char*>(table_) + sizeof(PmEditorFunctionTable));
    cb.OnNavigationCompleted(rec);
    HWND target = table_->GetEngineWindow(h);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == target; }, 1000)) << "timer 107";
}

TEST_F(EngineWindow, LayoutPutsTheEditingAreaBelowHeaderAndToolbar) {
    Enter({0, 1});
    HWND h = Create();
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(EngineInstanceOf(rec->area.get()), nullptr);
    HWND target = table_->GetEngineWindow(h);
    // The strip's height is the toolbar's own: its button size and the padding around it.
    HWND strip = rec->toolbarHost;
    ASSERT_NE(strip, nullptr);
    // The strip is the toolbar's button size plus 9 pixels of padding.
    const int stripHeight = ToolbarButtonSize(0, rec->dpi) + 9;
    struct Case {
        bool withPane;
        bool withStrip;
        int expectedTop;
    } cases[] = {{false, false, 0}, {true, true, 60 + stripHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTop);
        HWND pane = nullptr;
        if (c.withPane) {
            pane = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, h, nullptr,
                                 nullptr, nullptr);
            rec->headerRect = RECT{0, 0, 1, 60};
        }
        rec->headerPane = pane;
        rec->toolbarHost = c.withStrip ? strip : nullptr;
        // The width differs from case to case, so each SetWindowPos is a real resize and triggers
        // a new layout.
        SetWindowPos(h, nullptr, 0, 0, 400 + c.expectedTop, 300, SWP_NOZORDER | SWP_NOMOVE);
        Pump(50);
        RECT area{};
        GetWindowRect(target, &area);
        // Converts the area's screen rectangle into the editor window's client coordinates.
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_EQ(area.left, 0);
        EXPECT_EQ(area.top, c.expectedTop);
        EXPECT_EQ(area.right, 400 + c.expectedTop);
        EXPECT_EQ(area.bottom, 300);
        // Puts the real strip back and drops the test pane, so later cases and TearDown see the
        // window as it was made.
        rec->headerPane = nullptr;
        rec->toolbarHost = strip;
        if (pane) DestroyWindow(pane);
    }
}

TEST_F(EngineWindow, HideToTextEmptiesTheDocumentAndLeavesTheCaretOutputs) {
    Enter({0, 1});
    HWND h = Create();
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(EngineInstanceOf(rec->area.get()), nullptr);
    rec->firstFocusAfterLoad = false;
    // These values must come back unchanged, since hiding to text on the engine leaves the caret
    // outputs alone.
    int column = 7, line = 8;
    EXPECT_NE(table_->HideEditorWindowToText(h, &column, &line, 0), 0);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(column, 7);
    EXPECT_EQ(line, 8);
    // Hiding sets firstFocusAfterLoad again, ready for the next load.
    EXPECT_TRUE(rec->firstFocusAfterLoad);
    EXPECT_NE(EngineInstanceOf(rec->area.get()), nullptr) << "the instance stays with the window";
}

}  // namespace
}  // namespace window_tests
