// The editor window as a clipboard viewer: it joins the chain when shown, passes every
// notification on, and runs the clipboard check only for changes that are not its own joining.
#include "document/MailSession.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"

namespace {

constexpr DWORD kJoinQuietMs = 500;

// The host's top-level window: the clipboard check only runs while the user works in it.
bool HostWindowActive(HWND editorWindow) {
    HWND host = GetAncestor(editorWindow, GA_ROOT);
    return host != nullptr && host == GetActiveWindow();
}

}  // namespace

bool ClipboardCheckAllowed(DWORD joinTick, DWORD now, bool hostActive) {
    if (joinTick != 0 && now - joinTick < kJoinQuietMs) return false;
    return hostActive;
}

void JoinClipboardChain(EditorWindow* editor) {
    if (editor->inClipboardChain) return;
    const DWORD now = GetTickCount();
    editor->clipboardJoinTick = now ? now : 1;  // 0 means "no join pending"
    editor->inClipboardChain = true;
    // SetClipboardViewer sends the first WM_DRAWCLIPBOARD before it returns.
    editor->nextClipboardViewer = SetClipboardViewer(editor->window);
}

void LeaveClipboardChain(EditorWindow* editor) {
    if (!editor->inClipboardChain) return;
    ChangeClipboardChain(editor->window, editor->nextClipboardViewer);
    editor->inClipboardChain = false;
    editor->nextClipboardViewer = nullptr;
}

LRESULT OnEditorDrawClipboard(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (!editor) return 0;
    const DWORD joinTick = editor->clipboardJoinTick;
    editor->clipboardJoinTick = 0;
    if (ClipboardCheckAllowed(joinTick, GetTickCount(), HostWindowActive(hwnd)))
        FixCopiedText(editor);
    if (editor->nextClipboardViewer && !editor->forwardingDrawClipboard) {
        editor->forwardingDrawClipboard = true;
        SendMessageW(editor->nextClipboardViewer, WM_DRAWCLIPBOARD, wParam, lParam);
        // The send may have ended the window and its record.
        if (EditorFromWindow(hwnd) == editor) editor->forwardingDrawClipboard = false;
    }
    return 0;
}

LRESULT OnEditorChangeClipboardChain(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (!editor) return 0;
    HWND leaving = reinterpret_cast<HWND>(wParam);
    if (leaving == editor->nextClipboardViewer) {
        editor->nextClipboardViewer = reinterpret_cast<HWND>(lParam);
    } else if (editor->nextClipboardViewer) {
        SendMessageW(editor->nextClipboardViewer, WM_CHANGECBCHAIN, wParam, lParam);
    }
    return 0;
}
