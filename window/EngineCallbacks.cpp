// What the editor window does when the engine library reports focus, loads, keys and clicks.
#include "window/EngineCallbacks.h"

#include "platform/Barrier.h"
#include "window/EditorKeys.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// firstFocusAfterLoad survives focus events that arrive within this many milliseconds of
// engineCreatedTick.
constexpr DWORD kFirstFocusSettleMs = 1000;
// Reason codes of EngineMoveFocusRequested; any other reason is ignored.
constexpr int kMoveFocusNext = 1;
constexpr int kMoveFocusPrevious = 2;

// The context is only trusted while it is a live record with a window.
EditorWindow* LiveRecord(void* context) {
    // A null context, a wrong magic or a window that is no longer valid yields null, and the
    // calling callback then returns 0 without touching the record.
    auto* editor = static_cast<EditorWindow*>(context);
    if (!editor || editor->magic != kEditorWindowSignature || !IsWindow(editor->window))
        return nullptr;
    return editor;
}

}  // namespace

// Stands for callbacks the editor does not act on; it always returns 0.
INT_PTR PMCALL EngineUnused(void*) { return 0; }

INT_PTR PMCALL EngineGotFocus(void* context) {
    return barrier::Run("EngineGotFocus", INT_PTR{}, [&]() -> INT_PTR {
        EditorWindow* editor = LiveRecord(context);
        if (!editor) return 0;
        // Focus inside the engine makes the body the current field and cancels any owed tab move.
        editor->currentField = kFieldBody;
        editor->engineTabPending = false;
        editor->tabTick = 0;
        // The unsigned subtraction survives tick wrap-around. With the engine created at tick
        // 5000, a focus at 5400 gives 400, below 1000, so the flag stays set; a focus at 6200
        // gives 1200 and clears it.
        if (editor->firstFocusAfterLoad &&
            GetTickCount() - editor->engineCreatedTick >= kFirstFocusSettleMs) {
            editor->firstFocusAfterLoad = false;
        }
        return 0;
    });
}

INT_PTR PMCALL EngineNavigationCompleted(void* context) {
    return barrier::Run("EngineNavigationCompleted", INT_PTR{}, [&]() -> INT_PTR {
        EditorWindow* editor = LiveRecord(context);
        if (!editor) return 0;
        std::wstring pending;
        // The body could not go through the temporary file: the blank page takes it instead.
        if (editor->areaEvents.TakePendingDocument(&pending) && editor->area)
            editor->area->WriteBody(false, pending.c_str());
        // documentReady lets OnImageCheck stop polling and attach pictures.
        editor->documentReady = true;
        if (editor->currentField == kFieldBody) {
            editor->firstFocusAfterLoad = true;
            // Only when the body held the focus is the area refocused 100 ms later, through
            // OnEngineFocus.
            SetTimer(editor->window, kTimerEngineFocus, 100, nullptr);
        }
        return 0;
    });
}

INT_PTR PMCALL EngineAcceleratorKey(void* context, int message, int virtualKey) {
    return barrier::Run("EngineAcceleratorKey", INT_PTR{}, [&]() -> INT_PTR {
        EditorWindow* editor = LiveRecord(context);
        if (!editor) return 0;
        return OnEngineKey(editor, message, static_cast<UINT>(virtualKey));
    });
}

INT_PTR PMCALL EngineMoveFocusRequested(void* context, int reason) {
    return barrier::Run("EngineMoveFocusRequested", INT_PTR{}, [&]() -> INT_PTR {
        EditorWindow* editor = LiveRecord(context);
        if (!editor) return 0;
        UINT_PTR timer = 0;
        if (reason == kMoveFocusNext) timer = kTimerEngineTab;
        if (reason == kMoveFocusPrevious) timer = kTimerEngineShiftTab;
        if (timer == 0) return 0;
        // The posted WM_TIMER runs the tab move at once, and OnEditorTimer kills the real timer on
        // that first dispatch. The 20 ms timer only fires if the posted message has not arrived by
        // then.
        SetTimer(editor->window, timer, 20, nullptr);
        PostMessageW(editor->window, WM_TIMER, timer, 0);
        return 1;
    });
}

INT_PTR PMCALL EngineClick(void* context, const wchar_t*) {
    return barrier::Run("EngineClick", INT_PTR{}, [&]() -> INT_PTR {
        EditorWindow* editor = LiveRecord(context);
        if (!editor) return 0;
        // Repeated clicks within 100 ms reset the same timer id, so they lead to one toolbar
        // refresh.
        SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
        return 1;
    });
}
