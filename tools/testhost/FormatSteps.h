// The formatting a user does on a mail, through the editor's own controls: lines typed at the end
// of the body, then the toolbar's Bold button on one, a text colour picked from the colour menu by
// its mnemonic on the next, a size from the size box, a link through the hyperlink dialog with a
// typed address, two lines made a bulleted list, and a typed word undone with Ctrl+Z.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "PmHtmlEditApi.h"

// Runs the steps on an editor window whose editing area holds the focus; colourMenuShot, when
// given, is a PNG of the host window with the colour menu open; readBody reads the mail as it
// stands (the undo is judged by it). Prints "format_<step> 0/1".
void FormatLikeAUser(const PmEditorFunctionTable* table, HWND hostWindow, HWND editorWindow,
                     const std::wstring& colourMenuShot,
                     const std::function<std::string()>& readBody);

// Looks for each step in the saved HTML; prints "formatted_<step> yes/no". The count of steps
// not found.
int CheckFormattedHtml(const std::string& savedHtml);
