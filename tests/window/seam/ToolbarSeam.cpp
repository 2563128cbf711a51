// Ways into the toolbar for the window tests, built only into the test copy of the editor
// library: what the refresh from the selection shows, and the toolbar's own commands, which a
// host reaches only through the command set.
#include <windows.h>

#include "PmHtmlEditApi.h"
#include "platform/Barrier.h"
#include "window/EditorWindow.h"
#include "window/Toolbar.h"

extern "C" {

// What the refresh would show: a face (null: the boxes cleared), an HTML size (0: none) and one
// command's button state (command -1: none). 0 for a window that is no editor window.
int PMCALL SeamShowToolbar(HWND window, const wchar_t* face, int htmlSize, int command,
                           int checked) {
    return barrier::Run("SeamShowToolbar", 0, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(window);
        if (!editor) return 0;
        if (!face) ClearToolbarBoxes(editor);
        if (face) ShowToolbarFace(editor, face);
        if (htmlSize) ShowToolbarSize(editor, htmlSize);
        if (command >= 0) ShowToolbarButtonChecked(editor, static_cast<unsigned>(command), checked != 0);
        return 1;
    });
}

// Commands 19-22 as the command set runs them.
int PMCALL SeamRunToolbarCommand(HWND window, unsigned command) {
    return barrier::Run("SeamRunToolbarCommand", 0, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(window);
        return editor ? RunToolbarCommand(editor, command) : 0;
    });
}

}  // extern "C"
