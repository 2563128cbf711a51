// Deleted when the editor window lands: stand-ins for the window's focus and zoom operations so
// this branch links on its own. They do nothing; nothing here relies on what they do.
#include "window/EditorWindowOps.h"

void FocusEditingArea(EditorWindow*, bool) {}
void ApplyEditingAreaZoom(EditorWindow*) {}
