// The value of one hexadecimal digit: what JSON escapes and the colour menus' mnemonics read.
#pragma once

// 0-15 for 0-9, a-f and A-F; -1 for anything else.
inline int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
