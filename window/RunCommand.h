// Run command: every numbered command of the editor (the toolbar, the keys, the host menu, the
// context menu and the window's command ids all come here).
#pragma once

#include <windows.h>

struct EditorWindow;

// Command index k: 0-22, the text colours 100-115 and the background colours 200-215; any
// other number is refused. 1 when carried out, 0 when refused or cancelled.
int RunCommand(EditorWindow* editor, unsigned k);
// The window command id of a command (42200 + k for commands, text and background colours):
// the command index, or -1 for an id outside the command ranges.
int CommandOfWindowId(unsigned id);
// What follows every command that was carried out: the host learns that the body changed and
// the toolbar follows the selection a moment later.
void AfterCommand(EditorWindow* editor);
