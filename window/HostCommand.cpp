// Slot 14: the host's own editing command numbers (its Edit menu and keys) on the editing area.
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "text/AddBuffer.h"
#include "window/EditingCommand.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HostCommands.h"
#include "window/PrintMail.h"

namespace {

// The editing operations a host command number can stand for; Key replays a caret-moving key press
// in the editing area.
enum class HostAction {
    Undo,
    Redo,
    SelectAll,
    Copy,
    Cut,
    Paste,
    PasteQuotation,
    Delete,
    Find,
    Print,
    Indent,
    Outdent,
    Key
};

// One row of the host command table; the key fields matter only for HostAction::Key.
struct HostEdit {
    unsigned id;
    HostAction action;
    UINT key = 0;               // HostAction::Key: the key pressed
    bool ctrlDown = false;      // with Ctrl down (else released)
    bool releaseShift = false;  // with Shift released (else as it is)
};

// clang-format off
constexpr HostEdit kHostEdits[] = {
    {35, HostAction::Undo}, {36, HostAction::Redo},
    {39, HostAction::SelectAll}, {40008, HostAction::SelectAll},
    {40, HostAction::Copy}, {40006, HostAction::Copy},
    {62, HostAction::Find},
    {125, HostAction::Print}, {40119, HostAction::Print},
    {42, HostAction::Cut}, {40293, HostAction::Cut},
    {41, HostAction::Paste}, {40294, HostAction::Paste}, {40276, HostAction::Paste},
    {40097, HostAction::PasteQuotation},
    {45, HostAction::Delete},
    {166, HostAction::Indent}, {167, HostAction::Outdent},
    {50, HostAction::Key, VK_BACK, false, true},
    {16, HostAction::Key, VK_RIGHT}, {17, HostAction::Key, VK_LEFT},
    {14, HostAction::Key, VK_UP}, {15, HostAction::Key, VK_DOWN},
    {26, HostAction::Key, VK_PRIOR}, {25, HostAction::Key, VK_NEXT},
    {23, HostAction::Key, VK_HOME, true}, {24, HostAction::Key, VK_END, true},
    {21, HostAction::Key, VK_HOME}, {22, HostAction::Key, VK_END},
};
// clang-format on

void NotifyModified() {
    // The host is told of a change only when it offers the set-modified service.
    if (auto modified = HostService<PmFnSetModified>(PmSvcSetModified)) modified(1);
}

// Runs the editing area's command by name and marks the mail changed; it gives 1 whatever the
// command's outcome.
int Named(EditorWindow* editor, const wchar_t* name) {
    ExecEditingCommandText(editor, name, nullptr);
    NotifyModified();
    return 1;
}

int Browser(EditorWindow* editor, EditingArea::BrowserCommand command) {
    const HRESULT hr = editor->area->RunBrowserCommand(command);
    // A command the area cannot run is logged and returns 0 without marking the mail changed; any
    // other failure still marks it but returns 0.
    if (hr == kAreaCannot) {
        HostLog(0, "HtmlEditor: not supported");
        return 0;
    }
    NotifyModified();
    return SUCCEEDED(hr) ? 1 : 0;
}

// The print command: the mail with the host's header block in body-only mode, else the
// document as it is shown.
int PrintDocument(EditorWindow* editor) { return PrintMail(editor, PrintPreviewChosen()); }

// Cut and Delete may take pictures out of the mail: their attachments are offered for removal.
int RemovingCommand(EditorWindow* editor, const wchar_t* name) {
    // The pictures are listed before the command runs; that earlier list and its count go to the
    // removal offer afterwards, and only when there were pictures.
    CAddBuffer before;
    const int count = ListAttachedImages(editor, before);
    Named(editor, name);
    if (count > 0) OfferAttachmentRemoval(editor, before, count);
    return 1;
}

}  // namespace

// Bit 1 of Settings().detail ends the selection, but only when focus is in the editing area and
// something is still selected.
int CopyAndUnselect(EditorWindow* editor) {
    Named(editor, L"Copy");
    // The option to end the selection after a copy.
    if ((Settings().detail & 1) && FocusInEditingArea(editor) && editor->area->HasSelection())
        RemoveSelection(editor);
    return 1;
}

int PasteAndCheckImages(EditorWindow* editor) {
    // A picture on the clipboard is pasted here and ends the command, with no Paste command and no
    // image check.
    if (PasteClipboardPicture(editor)) {
        NotifyModified();
        return 1;
    }
    Named(editor, L"Paste");
    CheckImageAttach(editor, true, false);
    return 1;
}

namespace {

int Run(EditorWindow* editor, const HostEdit& edit) {
    switch (edit.action) {
        case HostAction::Undo: return Browser(editor, EditingArea::BrowserCommand::Undo);
        case HostAction::Redo: return Browser(editor, EditingArea::BrowserCommand::Redo);
        case HostAction::SelectAll: return Browser(editor, EditingArea::BrowserCommand::SelectAll);
        case HostAction::Find: return Browser(editor, EditingArea::BrowserCommand::Find);
        case HostAction::Print: return PrintDocument(editor);
        case HostAction::Copy: return CopyAndUnselect(editor);
        case HostAction::Cut: return RemovingCommand(editor, L"Cut");
        case HostAction::Delete: return RemovingCommand(editor, L"Delete");
        case HostAction::Paste: return PasteAndCheckImages(editor);
        case HostAction::PasteQuotation: return PasteAsQuotation(editor);
        case HostAction::Indent: return Named(editor, L"Indent");
        case HostAction::Outdent: return Named(editor, L"Outdent");
        case HostAction::Key:
            // Only exactly S_OK counts as done, so S_FALSE gives 0.
            return editor->area->PressCaretKey(edit.key, edit.ctrlDown, edit.releaseShift) == S_OK
                       ? 1
                       : 0;
    }
    // Reached only for a value outside the enum.
    return 0;
}

}  // namespace

int DeleteSelection(EditorWindow* editor, bool cut) {
    // Without an area or a document, nothing is logged and 0 is returned.
    if (!editor->area || !editor->area->HasDocument()) return 0;
    return RemovingCommand(editor, cut ? L"Cut" : L"Delete");
}

// The first row with this id decides. Undo, Redo and caret keys are not document commands, and an
// id not in the table gives false.
bool IsHostDocumentCommand(unsigned id) {
    for (const HostEdit& edit : kHostEdits) {
        if (edit.id != id) continue;
        return edit.action != HostAction::Undo && edit.action != HostAction::Redo &&
               edit.action != HostAction::Key;
    }
    return false;
}

int RunHostEditCommand(EditorWindow* editor, unsigned id) {
    for (size_t row = 0; row < sizeof kHostEdits / sizeof kHostEdits[0]; ++row) {
        if (kHostEdits[row].id != id) continue;
        // A known id with no document is logged and refused; an unknown id returns 0 silently.
        if (!editor->area || !editor->area->HasDocument()) {
            HostLog(0, "HtmlEditor: Document not exist");
            return 0;
        }
        // The log names the table row, not the host's id.
        HostLog(0, "HtmlEditor: icmd=%u", static_cast<unsigned>(row));
        return Run(editor, kHostEdits[row]);
    }
    return 0;
}
