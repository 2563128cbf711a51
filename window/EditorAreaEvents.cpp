// What the editor window answers its editing area and does when the area reports.
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

HWND EditorAreaEvents::EditorWindowHandle() { return editor_->window; }

bool EditorAreaEvents::ShowsMailOnly() { return editor_->bodyOnly; }

bool EditorAreaEvents::HasPendingDocument() { return editor_->pendingHtml.has_value(); }

bool EditorAreaEvents::TakePendingDocument(std::wstring* html) {
    if (!editor_->pendingHtml) return false;
    *html = std::move(*editor_->pendingHtml);
    editor_->pendingHtml.reset();
    return true;
}

void EditorAreaEvents::OnDocumentReady(bool hasDocument, bool focusInArea) {
    EditorWindow* editor = editor_;
    if (hasDocument) {
        // The body field keeps the focus over a new document; a window that only shows mails
        // takes it only where the user had put it.
        if (editor->currentField == kFieldBody && (!editor->bodyOnly || focusInArea)) {
            editor->caretClickDone = false;
            FocusEditingArea(editor, false);
        }
        if (!editor->bodyOnly) SetTimer(editor->window, kTimerImageCheck, 100, nullptr);
    }
    SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
    editor->documentReady = true;
    ApplyEditingAreaZoom(editor);
    if (editor->printState == 1) {
        editor->printCopyLoaded = true;
        SetTimer(editor->window, kTimerPrint, 1000, nullptr);
    }
}
