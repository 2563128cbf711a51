// The font and formatting at the caret, as the toolbar's refresh and the font dialog read them
// from either engine; and the reading of the engine library's font state text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CaretFormat {
    // What the caller wants to know beside the font: the on/off state of these named commands
    // ("Bold", "InsertOrderedList", ...). The reader fills states[i] for stateNames[i]: 1 on,
    // 0 off, -1 when the engine cannot tell.
    std::vector<const wchar_t*> stateNames;
    std::vector<int> states;

    // The engine reported the caret without any font: the boxes show nothing.
    bool noFont = false;
    bool hasFace = false;
    std::wstring face;
    // Points of the font size; 0 when the engine gave no size.
    int points = 0;
    // The character formats (known when hasStyle): a weight of 700 or more, italic, underlined,
    // struck out.
    bool hasStyle = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool hasColour = false;
    COLORREF colour = 0;
};

// Reads the engine library's font state (engine slot 34): its JSON text of
// face|size|weight|style|decoration..., still quoted. Without any "|" the result has noFont.
// The face is the text before the first "|" with leading quotes (plain or backslash-escaped)
// skipped, cut at the next quote, backslash-quote or comma. The size is in CSS pixels: integer
// digits, then up to two decimals as long as each is 1-9; it becomes points as
// (hundredths × 72 / 96 + 50) / 100. Each later token sets a style: a number of 700 or more
// bold, a token starting with "italic" italic, and the words "underline" and "line-through" of
// a decoration. Text that ends right after the first "|" gives only the face.
void ParseFontFaceSize(const wchar_t* text, CaretFormat* format);

// Fills states from the four character formats for the state names that name them (Bold,
// Italic, Underline, StrikeThrough; any case); -1 for every other name.
void StatesFromStyle(CaretFormat* format);
