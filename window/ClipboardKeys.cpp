// The clipboard keys of the editing area.
#include "window/ClipboardKeys.h"

#include "document/MailSession.h"
#include "engine/CaretFormat.h"
#include "process/ProcessState.h"
#include "window/EditorWindow.h"
#include "window/HostCommands.h"

namespace {

// The host's commands: attach the files on the clipboard, and switch its overwrite mode.
constexpr WPARAM kHostAttachClipboardFiles = 41;
constexpr WPARAM kHostToggleOverwrite = 79;

bool Down(int key) { return GetKeyState(key) < 0; }

// Files alone on the clipboard are the host's to attach; the editing area has nothing to paste.
bool ClipboardHoldsOnlyFiles() {
    return IsClipboardFormatAvailable(CF_HDROP) && !IsClipboardFormatAvailable(CF_UNICODETEXT) &&
           !IsClipboardFormatAvailable(CF_TEXT);
}

void Paste(EditorWindow* editor) {
    if (ClipboardHoldsOnlyFiles()) {
        SendMessageW(GetParent(editor->window), WM_COMMAND, kHostAttachClipboardFiles, 0);
        return;
    }
    PasteAndCheckImages(editor);
}

// Insert alone: the engine takes the key first; the host's overwrite mode then follows the
// document's (an engine without an overwrite mode reads as off).
void Overwrite(EditorWindow* editor, const MSG* message) {
    SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
    CaretFormat format;
    format.stateNames.push_back(L"OverWrite");
    const bool documentOverwrites = editor->area &&
                                    SUCCEEDED(editor->area->ReadCaretFormat(&format)) &&
                                    !format.states.empty() && format.states[0] == 1;
    auto hostMode = HostService<PmFnGetOverwriteMode>(PmSvcGetOverwriteMode);
    const bool hostOverwrites = hostMode && hostMode() != 0;
    if (documentOverwrites != hostOverwrites)
        SendMessageW(GetParent(editor->window), WM_COMMAND, kHostToggleOverwrite, 0);
}

}  // namespace

bool RunClipboardKey(EditorWindow* editor, const MSG* message) {
    if (message->message != WM_KEYDOWN) return false;
    const bool shift = Down(VK_SHIFT);
    const bool ctrl = Down(VK_CONTROL);
    // The browser's own paste key takes text and HTML; a picture alone is the editor's.
    if (message->wParam == 'V' && ctrl && !shift && PasteClipboardPicture(editor)) return true;
    if (message->wParam == VK_DELETE) {
        DeleteSelection(editor, shift);
        return true;
    }
    if (message->wParam != VK_INSERT) return false;
    if (shift && !ctrl) {
        Paste(editor);
    } else if (ctrl && !shift) {
        CopyAndUnselect(editor);
    } else if (!ctrl && !shift) {
        Overwrite(editor, message);
    }
    return true;
}
