// Until the strip is built the editor runs as a window without toolbar: nothing is made, the
// layout leaves no room for it, and the commands that need it are refused.
#include "window/Toolbar.h"

#include "window/EditorWindow.h"

bool CreateToolbar(EditorWindow*) { return false; }
void LayoutToolbar(EditorWindow* editor, int) { editor->toolbarHeight = 0; }
void ClearToolbarBoxes(EditorWindow*) {}
void ShowToolbarFace(EditorWindow*, const wchar_t*) {}
void ShowToolbarSize(EditorWindow*, int) {}
void ShowToolbarButtonChecked(EditorWindow*, unsigned, bool) {}
bool OnToolbarBoxCommand(EditorWindow*, WPARAM, LPARAM) { return false; }
int RunToolbarCommand(EditorWindow*, unsigned) { return 0; }
