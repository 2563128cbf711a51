// The items of the colour menus (commands 21 and 22): what the menu lists, apart from drawing.
#pragma once

#include <windows.h>

#include <vector>

struct ColourMenuItem {
    UINT id;           // 42300 + n (text colours) or 42400 + n (background colours)
    const char* name;  // the colour's name from the settings (extended Shift_JIS)
    COLORREF colour;
};

// The colours of the settings in order, up to the first with an empty name (at most 16).
std::vector<ColourMenuItem> ColourMenuItems(bool background);
