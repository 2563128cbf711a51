// Where the user's own keys run: keys down in the editing area and in the header fields (the
// host's message loop, slot 10), system keys, and the keys the engine library reports.
#pragma once

#include <windows.h>

struct EditorWindow;

// A key down in the editing area: the navigation keys refresh the toolbar soon and go on; a key
// assigned to a command runs it. True when the key was used.
bool OnEditingAreaKeyDown(EditorWindow* editor, UINT key);
// A key down in a header field: only help, the settings and the toolbar's two font boxes are
// taken from the assignments there. True when the key was used.
bool OnHeaderFieldKeyDown(EditorWindow* editor, UINT key);
// A system key (with Alt) anywhere in the window: an assigned key runs its command. True when
// it did.
bool RunAssignedSystemKey(EditorWindow* editor, UINT key);
// Alt+Backspace undoes in the editing area, Alt+Shift+Backspace redoes. True when it ran.
bool OnEditingAreaAltBackspace(EditorWindow* editor);
// The engine library's key notification (WM_KEYDOWN or WM_SYSKEYDOWN with the key): non-zero
// when the editor took the key.
int OnEngineKey(EditorWindow* editor, int message, UINT key);
