// The editor window's WM_COMMAND: the toolbar's boxes, then the numbered commands.
#include "process/AnsiBridge.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/Toolbar.h"

LRESULT OnEditorCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (editor && OnToolbarBoxCommand(editor, wParam, lParam)) return 0;
    return Bridge().DefWindowProc(hwnd, WM_COMMAND, wParam, lParam);
}
