// Small steps shared by the document scans over extended Shift_JIS text with an explicit length.
// A character is an escape (four bytes), a code page 932 lead byte with a non-zero byte behind
// it (two bytes, taken as the text conversions take them, so that a second byte is never read
// as "<", a quote or a backslash), or one byte.
#pragma once

#include <string>

#include "text/ExtSjis.h"

// Bytes of the character at p, of which avail (at least 1) may be read.
inline int CharBytes(const char* p, int avail) {
    const unsigned char b = static_cast<unsigned char>(p[0]);
    if (b == kEscapeByte) return avail >= kEscapeLength && IsTextEscape(p) ? kEscapeLength : 1;
    if (IsSjisLeadByte(b) && avail >= 2 && p[1] != 0) return 2;
    return 1;
}

// Value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when the avail bytes at p begin with the ASCII word, letters compared without case.
inline bool StartsWithWord(const char* p, int avail, const char* word, int wordLength) {
    if (avail < wordLength) return false;
    for (int i = 0; i < wordLength; ++i) {
        if (LowerAscii(p[i]) != LowerAscii(word[i])) return false;
    }
    return true;
}

// Offset of the first character at or after from (a character start) that is the single byte
// c, or -1.
inline int FindChar(const char* text, int length, int from, char c) {
    for (int i = from; i < length; i += CharBytes(text + i, length - i)) {
        if (text[i] == c) return i;
    }
    return -1;
}

// Offset of the first character start at or after from where the ASCII word stands (letters
// without case), or -1.
inline int FindWord(const char* text, int length, int from, const char* word, int wordLength) {
    for (int i = from; i < length; i += CharBytes(text + i, length - i)) {
        if (StartsWithWord(text + i, length - i, word, wordLength)) return i;
    }
    return -1;
}

// Whether path begins with prefix, character by character: single bytes compare without ASCII
// case, double-byte characters and escapes byte for byte, so a prefix never ends inside one.
inline bool StartsWithPath(const std::string& path, const std::string& prefix) {
    const int n = static_cast<int>(path.size());
    const int m = static_cast<int>(prefix.size());
    if (m == 0 || n < m) return false;
    int i = 0;
    while (i < m) {
        const int a = CharBytes(path.data() + i, n - i);
        const int b = CharBytes(prefix.data() + i, m - i);
        if (a != b) return false;
        if (a == 1) {
            if (LowerAscii(path[i]) != LowerAscii(prefix[i])) return false;
        } else if (path.compare(i, a, prefix, i, b) != 0) {
            return false;
        }
        i += a;
    }
    return true;
}
