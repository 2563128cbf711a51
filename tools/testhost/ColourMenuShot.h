// A picture of the editor's text colour menu, opened the way a user opens it: a click on the
// toolbar's drop-down button.
#pragma once

#include <windows.h>

#include <string>

// Clicks the text colour button of the editor window's toolbar and, once the menu is open,
// pictures the host window with it (PNG) and closes it, or picks the colour whose mnemonic is the
// key pick ('0'-'9', 'A'-'F') as a user typing it. Prints "colour_menu_open 0/1" and, when open,
// "colour_menu_items N". False when the menu did not open, or no picture was written to a
// path given (an empty path takes none).
bool ShootColourMenu(HWND hostWindow, HWND editorWindow, const std::wstring& pngPath,
                     char pick = 0);
