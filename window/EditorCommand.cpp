// The editor window's WM_COMMAND: the toolbar's boxes, then the numbered commands.
#include "process/AnsiBridge.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/RunCommand.h"
#include "window/Toolbar.h"

LRESULT OnEditorCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (editor && OnToolbarBoxCommand(editor, wParam, lParam)) return 0;
    // Ids from outside are checked against the command ranges before anything is looked up;
    // Run command refuses the numbers in the ranges that name no command.
    const int k = CommandOfWindowId(LOWORD(wParam));
    if (editor && k >= 0) {
        RunCommand(editor, static_cast<unsigned>(k));
        return 0;
    }
    return Bridge().DefWindowProc(hwnd, WM_COMMAND, wParam, lParam);
}
