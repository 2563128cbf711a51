// The end of a mail and of a window: what hiding, parking and destroying give back.
#include <windows.h>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "window/EditorFrame.h"
#include "window/EditorPool.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"
#include "window/PrintPreview.h"

namespace {

// What a print left: its preview and its copy.
void DeletePrintCopy(EditorWindow* editor) {
    DiscardPrintPreview(editor);
    if (editor->tempHtmlPath.empty()) return;
    TextDeleteFile(editor->tempHtmlPath.c_str());
    editor->tempHtmlPath.clear();
}

// The pane's state and the host's helpers in it go with the pane's window.
void DestroyHeaderPane(EditorWindow* editor) {
    if (!editor->headerPane) return;
    HWND pane = editor->headerPane;
    DetachHeaderPane(editor);
    DestroyWindow(pane);
}

void DestroyToolbar(EditorWindow* editor) {
    if (editor->toolbarHost) DestroyWindow(editor->toolbarHost);
    editor->toolbarHost = editor->toolbar = nullptr;
    editor->fontNameCombo = editor->fontSizeCombo = nullptr;
    editor->toolbarHeight = 0;
}

}  // namespace

void TearDownPanes(EditorWindow* editor) {
    DestroyHeaderPane(editor);
    DestroyToolbar(editor);
}

void PrepareForPooling(EditorWindow* editor) {
    TearDownPanes(editor);
    editor->currentField = kFieldFrom;
    editor->addressFieldFocused = false;
    editor->caretClickDone = false;
    editor->caretAdvance = 0;
    editor->focusRecheck = true;
    DeletePrintCopy(editor);
    editor->printState = 0;
    editor->printPreview = false;
}

void ReleaseEditorRecord(EditorWindow* editor) {
    if (!editor) return;
    // Cleared whatever the reuse setting says now: it may have changed since the window was
    // parked, and a stale entry would hand out freed memory.
    ForgetPooledEditor(editor);
    DeletePrintCopy(editor);
    DestroyHeaderPane(editor);
    // The area goes before the rest of the record: its engine may still call back into it.
    editor->area.reset();
    editor->magic = 0;
    delete editor;
}

LRESULT OnEditorDestroy(HWND hwnd) {
    auto* editor = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!editor || editor->magic != kEditorWindowSignature) return 0;
    LeaveClipboardChain(editor);
    // An area that lives as long as its window ends with it; any other ends with the record,
    // after the objects that may still call into it.
    if (editor->area && editor->area->traits().parksWithWindow) editor->area.reset();
    // The pane, a child, is destroyed after this; it must no longer reach the record.
    DetachHeaderPane(editor);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (editor->creating) {
        editor->destroyedWhileCreating = true;  // the creator frees it
        return 0;
    }
    ReleaseEditorRecord(editor);
    return 0;
}
