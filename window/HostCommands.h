// The host's side of the command set: its menu rows (slots 11-13) and its own editing command
// numbers (slot 14).
#pragma once

#include <windows.h>

struct EditorWindow;

// Slot 11: the menu text of host menu row 0-18 into the host's buffer (extended Shift_JIS, cut
// before a character that does not fit); 0 for any other row or without a buffer.
int CopyHostCommandName(int row, char* buffer, int size);
// Slot 12: row 0-18 runs its row's command; any other number is taken as a command index.
int RunHostRow(EditorWindow* editor, int row);
// Slot 13: renames the items when asked to, then checks and greys the rows' items (first id +
// row) from the editing area's command states. 0 without a document.
int UpdateHostMenu(EditorWindow* editor, HMENU menu, int firstId);
// Slot 14: one of the host's editing command numbers; 1 when done, 0 when refused.
int RunHostEditCommand(EditorWindow* editor, unsigned id);
// The Delete key in the editing area (cut with Shift): the pictures it takes away are offered
// for removal from the attachments. 1 when done, 0 without a document.
int DeleteSelection(EditorWindow* editor, bool cut);
// Copy, then the option to end the selection after a copy. 1 when done.
int CopyAndUnselect(EditorWindow* editor);
// The area's paste, then the picture check of the whole body. 1 when done.
int PasteAndCheckImages(EditorWindow* editor);
// One of the host's document commands (select all, copy, find, print, cut, paste, delete,
// indent, outdent): what the engine does itself when the host's key for it reaches the engine.
bool IsHostDocumentCommand(unsigned id);
