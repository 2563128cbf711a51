// The clipboard keys of the editing area: Delete and Insert, whatever the modifiers.
#pragma once

#include <windows.h>

struct EditorWindow;

// A key-down in the editing area after the host's key filter declined it: Delete (Shift: cut),
// Shift+Insert (paste), Ctrl+Insert (copy) and Insert (the overwrite mode, kept in step with
// the host's) are carried out here, and Ctrl+V of a picture alone on the clipboard. True when
// the key was taken.
bool RunClipboardKey(EditorWindow* editor, const MSG* message);
