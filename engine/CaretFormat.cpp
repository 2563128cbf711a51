/*
 * Turns the engine library's font-state text into a CaretFormat and then derives named command
 * states from it. ParseFontFaceSize splits the text at "|" bars. The part before the first bar
 * gives the face, the next part the size via ReadHundredths, and each later part goes to
 * ReadStyleToken, which sets the bold, italic, underline and strikeout flags. StatesFromStyle only
 * reads those flags and hasStyle, so it must run after the parse.
 */
#include "engine/CaretFormat.h"

#include <wchar.h>

namespace {

// The prefix test ignores case and is bounded by end, so it never reads past the current token.
bool StartsWith(const wchar_t* text, const wchar_t* end, const wchar_t* word) {
    const size_t length = wcslen(word);
    return static_cast<size_t>(end - text) >= length && _wcsnicmp(text, word, length) == 0;
}

// A decoration token holds its lines, style and colour as words ("underline line-through solid
// rgb(0, 0, 0)"): each word that starts a line kind counts.
bool HasWord(const wchar_t* text, const wchar_t* end, const wchar_t* word) {
    // Words may be separated by any run of spaces. Each word is tested only as a prefix, so
    // "underlined" also matches "underline".
    for (const wchar_t* p = text; p < end;) {
        while (p < end && *p == L' ') ++p;
        if (StartsWith(p, end, word)) return true;
        while (p < end && *p != L' ') ++p;
    }
    return false;
}

void ReadFace(const wchar_t* text, const wchar_t* bar, CaretFormat* format) {
    const wchar_t* p = text;
    // Skips any mix of leading plain and backslash-escaped quotes. For example, "\"Arial\", serif
    // gives a face that starts at A.
    while (p < bar && (*p == L'"' || (*p == L'\\' && p + 1 < bar && p[1] == L'"')))
        p += *p == L'"' ? 1 : 2;
    const wchar_t* end = p;
    // The face stops at the first comma, so only the first family of a list is kept: "Arial,
    // serif" gives Arial.
    while (end < bar && *end != L'"' && *end != L',' &&
           !(*end == L'\\' && end + 1 < bar && end[1] == L'"'))
        ++end;
    format->hasFace = true;
    format->face.assign(p, end);
}

// Hundredths of a CSS pixel; -1 when the token starts with no digit.
int ReadHundredths(const wchar_t* p, const wchar_t* end) {
    if (p >= end || *p < L'0' || *p > L'9') return -1;
    int whole = 0;
    // Digits stop being read once whole reaches 100000, which keeps whole * 100 below 100,000,000
    // and within int range.
    while (p < end && *p >= L'0' && *p <= L'9' && whole < 100000)
        whole = whole * 10 + (*p++ - L'0');
    int hundredths = whole * 100;
    if (p < end && *p == L'.') {
        ++p;
        // A zero decimal ends the fraction: "12.5" gives 1250 and "12.25" gives 1225, but "12.05"
        // gives 1200.
        if (p < end && *p >= L'1' && *p <= L'9') {
            hundredths += (*p++ - L'0') * 10;
            if (p < end && *p >= L'1' && *p <= L'9') hundredths += *p - L'0';
        }
    }
    return hundredths;
}

void ReadStyleToken(const wchar_t* p, const wchar_t* end, CaretFormat* format) {
    if (p < end && *p >= L'0' && *p <= L'9') {
        int weight = 0;
        // The cap keeps an overlong number inside int range; any value of 700 or more still counts
        // as bold.
        while (p < end && *p >= L'0' && *p <= L'9' && weight < 10000)
            weight = weight * 10 + (*p++ - L'0');
        // A token that starts with a digit is only a weight. It never sets italic or a decoration,
        // and a weight below 700 leaves bold as it was.
        if (weight >= 700) format->bold = true;
        return;
    }
    if (StartsWith(p, end, L"italic")) format->italic = true;
    if (HasWord(p, end, L"underline")) format->underline = true;
    if (HasWord(p, end, L"line-through")) format->strikeout = true;
}

}  // namespace

void ParseFontFaceSize(const wchar_t* text, CaretFormat* format) {
    const wchar_t* bar = wcschr(text, L'|');
    if (bar == nullptr) {
        format->noFont = true;
        return;
    }
    ReadFace(text, bar, format);
    const wchar_t* p = bar + 1;
    // A text that ends here (or at the closing quote) says nothing of size and styles.
    if (*p == 0 || (*p == L'"' && p[1] == 0)) return;
    const wchar_t* sizeEnd = wcschr(p, L'|');
    if (sizeEnd == nullptr) sizeEnd = p + wcslen(p);
    const int hundredths = ReadHundredths(p, sizeEnd);
    // Pixels are converted at 72/96 and rounded to the nearest point. For example, 16px gives 1600
    // hundredths, then 1600 * 72 / 96 = 1200, and (1200 + 50) / 100 = 12 points.
    if (hundredths >= 0) format->points = (hundredths * 72 / 96 + 50) / 100;
    format->hasStyle = true;
    p = sizeEnd;
    // Each token runs from just after a bar to the next bar or to the end. An empty token between
    // two bars changes nothing.
    while (*p == L'|') {
        const wchar_t* start = p + 1;
        const wchar_t* end = wcschr(start, L'|');
        if (end == nullptr) end = start + wcslen(start);
        ReadStyleToken(start, end, format);
        p = end;
    }
}

void StatesFromStyle(CaretFormat* format) {
    // Every call sizes states to match stateNames and resets each entry to -1. Without hasStyle,
    // every name stays -1.
    format->states.assign(format->stateNames.size(), -1);
    if (!format->hasStyle) return;
    for (size_t i = 0; i < format->stateNames.size(); ++i) {
        const wchar_t* name = format->stateNames[i];
        // Names other than these four, such as InsertOrderedList, keep -1.
        if (_wcsicmp(name, L"Bold") == 0)
            format->states[i] = format->bold;
        else if (_wcsicmp(name, L"Italic") == 0)
            format->states[i] = format->italic;
        else if (_wcsicmp(name, L"Underline") == 0)
            format->states[i] = format->underline;
        else if (_wcsicmp(name, L"StrikeThrough") == 0)
            format->states[i] = format->strikeout;
    }
}
