// The editor window's class and window procedure: every message goes to its handler.
#include "process/AnsiBridge.h"
#include "platform/Barrier.h"
#include "window/EditorFrame.h"
#include "window/EditorWindowOps.h"

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The whole dispatch runs inside barrier::Run, with LRESULT{} as the value given for its
    // fallback.
    return barrier::Run("EditorWindowProc", LRESULT{}, [&]() -> LRESULT {
        switch (message) {
            case WM_CREATE:
                // The class is registered with the ANSI call, so WM_CREATE's lParam is read as a
                // CREATESTRUCTA.
                return OnEditorCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
            case WM_DESTROY: return OnEditorDestroy(hwnd);
            case WM_SIZE: return OnEditorSize(hwnd, wParam, lParam);
            case WM_SETFOCUS: return OnEditorSetFocus(hwnd);
            case WM_COMMAND: return OnEditorCommand(hwnd, wParam, lParam);
            case WM_TIMER: return OnEditorTimer(hwnd, wParam);
            case WM_DPICHANGED_AFTERPARENT: return OnEditorDpiChangedAfterParent(hwnd);
            // kMsgDpiChangedAfter is a private message id, handled separately from the system's
            // WM_DPICHANGED_AFTERPARENT.
            case kMsgDpiChangedAfter: return OnEditorDpiChangedAfter(hwnd);
            case WM_DRAWCLIPBOARD: return OnEditorDrawClipboard(hwnd, wParam, lParam);
            case WM_CHANGECBCHAIN: return OnEditorChangeClipboardChain(hwnd, wParam, lParam);
            case kMsgDroppedFileReady: return OnEditorDroppedFileReady(hwnd);
            // Every other message goes to the bridge's DefWindowProc, not to DefWindowProcW
            // directly.
            default: return Bridge().DefWindowProc(hwnd, message, wParam, lParam);
        }
    });
}
