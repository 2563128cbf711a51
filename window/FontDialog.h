// The font command (0): the system font dialog, started from the font at the caret, with its
// size box locked to the seven HTML sizes; the choice becomes named commands.
#pragma once

#include <windows.h>

struct EditorWindow;

// 1 when the user chose OK (the changes went to the document), 0 when cancelled.
int RunFontDialog(EditorWindow* editor);
// The dialog's choice in tenths of a point as the HTML font size (1-7).
int HtmlSizeForTenths(int tenths);
