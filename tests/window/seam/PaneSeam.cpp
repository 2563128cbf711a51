// A way into the header pane for its tests, built only into a test copy of the editor library:
// the body load, the header update and the save slots that drive the pane are wired elsewhere.
// Each call puts a header block into the window's record (when given one) and runs the pane
// operation inside the library, with the library's own settings and host services.
#include <string.h>

#include "PmHtmlEditApi.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"

namespace {

EditorWindow* WithHeader(HWND window, const char* header) {
    EditorWindow* editor = EditorFromWindow(window);
    if (editor && header) {
        editor->headerText.Clear();
        editor->headerText.Append(header, static_cast<int>(strlen(header)));
    }
    return editor;
}

}  // namespace

extern "C" {

int PMCALL PaneSeamFill(HWND window, const char* header) {
    EditorWindow* editor = WithHeader(window, header);
    if (!editor) return 0;
    FillHeaderPane(editor);
    return 1;
}

int PMCALL PaneSeamUpdate(HWND window, const char* header) {
    EditorWindow* editor = WithHeader(window, header);
    if (!editor) return 0;
    UpdateHeaderPane(editor);
    return 1;
}

// Size query: the header block after the write-back, copied when it fits with its zero.
int PMCALL PaneSeamSync(HWND window, char* buffer, int size) {
    EditorWindow* editor = EditorFromWindow(window);
    if (!editor) return -1;
    SyncHeaderFields(editor);
    const int length = editor->headerText.Length();
    if (buffer && length < size) memcpy(buffer, editor->headerText.Data(), length + 1);
    return length;
}

}  // extern "C"
