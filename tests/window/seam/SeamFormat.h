// What the toolbar's refresh reads at the caret, as the test copy of the editor library hands it
// to a test (SeamToolbarFormat).
#pragma once

#include <windows.h>

struct SeamFormat {
    int noFont;
    int hasFace;
    wchar_t face[64];
    int points;
    int hasStyle;
    int bold, italic, underline, strikeout;
    // The states of the toolbar's state commands in host menu order (Bold, Italic, Underline,
    // Strikeout, Ordered list, Unordered list, Left, Centered, Right): 1, 0 or -1 (unknown).
    int states[9];
};
