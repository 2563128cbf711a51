// The editor window's timers and the dropped-file hand-over.
#include "document/MailSession.h"
#include "process/AnsiBridge.h"
#include "document/DroppedFiles.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HeaderPane.h"
#include "window/ToolbarRefresh.h"
#include "window/PrintMail.h"

namespace {

void OnCaretReclick(EditorWindow* editor) {
    // imagesPending is cleared on every tick. A refocus at the remembered point happens only when
    // a click is owed and caretPoint was set; its x starts at -1. The flag is cleared first, so it
    // runs once.
    editor->imagesPending = 0;
    if (!editor->caretClickDone || editor->caretPoint.x < 0) return;
    editor->caretClickDone = false;
    FocusEditingArea(editor, true);
}

void OnCaretAdvance(EditorWindow* editor) {
    // OnEditorTimer killed the timer before calling this, so each failed attempt arms a fresh
    // one-shot retry 300 ms later until TryCaretAdvance succeeds.
    if (!TryCaretAdvance(editor)) SetTimer(editor->window, kTimerCaretAdvance, 300, nullptr);
}

// The document of the IE view is complete: its pictures become attachments once it can be read.
void OnImageCheck(EditorWindow* editor) {
    // Polls every 100 ms until the area exists, holds a document and EngineNavigationCompleted has
    // set documentReady.
    if (!editor->area || !editor->area->HasDocument() || !editor->documentReady) {
        SetTimer(editor->window, kTimerImageCheck, 100, nullptr);
        return;
    }
    CheckImageAttach(editor, true, false);
}

void OnEngineFocus(EditorWindow* editor) {
    editor->firstFocusAfterLoad = true;
    FocusEditingArea(editor, false);
}

}  // namespace

LRESULT OnEditorTimer(HWND hwnd, UINT_PTR id) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (!editor) return 0;
    // Every timer is one-shot: it is killed before dispatch, and a handler that needs another tick
    // sets it again. Unknown ids are killed and ignored.
    KillTimer(hwnd, id);
    switch (id) {
        case kTimerFocusRecheck: RecheckFocus(editor); break;
        case kTimerCaretReclick: OnCaretReclick(editor); break;
        case kTimerCaretAdvance: OnCaretAdvance(editor); break;
        case kTimerEngineFocus: OnEngineFocus(editor); break;
        case kTimerImageCheck: OnImageCheck(editor); break;
        case kTimerEngineTab: HandleEngineTab(editor, false); break;
        case kTimerEngineShiftTab: HandleEngineTab(editor, true); break;
        case kTimerToolbarRefresh: RefreshToolbar(editor); break;
        case kTimerPrint: OnPrintTimer(editor); break;
        case kTimerPrintCleanup: OnPrintCleanupTimer(editor); break;
        default: break;
    }
    return 0;
}

LRESULT OnEditorDroppedFileReady(HWND hwnd) {
    // Passes the window handle on; this message is the editor's private kMsgDroppedFileReady.
    HandOverDroppedFiles(hwnd);
    return 0;
}
