// Extended Shift_JIS: the editor's 8-bit text form.
//
// Code page 932 plus a four-byte escape for every UTF-16 unit that code page 932 cannot hold
// (and for U+001A itself):
//   0x1A, (low byte | 0x80), (high byte | 0x80), flag
//   flag = 0x84 | bit 7 of the unit -> bit 0 | bit 15 of the unit -> bit 1 | 0x08 when full-width
// A 0x1A that does not pass IsTextEscape() is the ordinary character U+001A.
//
// This module is the only place that talks to the system about code page 932; everything else
// converts through the functions below.
#pragma once

#include <windows.h>

#include <stddef.h>

constexpr unsigned char kEscapeByte = 0x1A;
constexpr int kEscapeLength = 4;

// Lead byte of a double-byte code page 932 character (it is one only when a non-zero byte
// follows).
inline bool IsSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when p starts an escape. Safe on any zero-terminated text: it stops reading at the first
// byte that fails, and a zero always fails.
inline bool IsTextEscape(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] == kEscapeByte && (b[1] & 0x80) && (b[2] & 0x80) && (b[3] & 0x74) == 0x04;
}

// Full-width units: CJK symbols and ideographs, Hangul syllables, compatibility ideographs and
// the full-width forms. Carried in the escape's flag so that width can be judged without
// decoding.
bool IsFullWidthUnit(wchar_t unit);

// Writes the four escape bytes of unit to out.
void EncodeTextEscape(char* out, wchar_t unit);
// Decodes the escape at p (which must pass IsTextEscape).
wchar_t DecodeTextEscape(const char* p);

// Decodes the character at p, of which avail bytes may be read (avail >= 1), as TextToWide
// does; returns the bytes it takes (1, 2 or 4).
int DecodeTextChar(const char* p, size_t avail, wchar_t* unit);

// Writes unit in extended Shift_JIS as WideToText does; returns the bytes written (1 to 4).
int EncodeTextUnit(wchar_t unit, char* out);

// Converts count bytes of text to UTF-16, one unit per character; returns the end of output.
// Include the terminating zero in count to have it converted. Never reads past count bytes, so
// an escape or a double-byte character cut by count is decoded byte by byte. Output needs at
// most count units.
wchar_t* TextToWide(wchar_t* output, const char* text, int count);

// Converts the zero-terminated text with its zero into capacity units at most; a text that does
// not fit is cut to capacity - 1 units plus a zero. Returns the units written without the zero.
int TextToWideBounded(wchar_t* output, const char* text, int capacity);

// Converts count UTF-16 units to extended Shift_JIS; returns the end of output. Output needs up
// to 4 bytes per unit.
char* WideToText(char* output, const wchar_t* wide, int count);

// Converts the zero-terminated UTF-16 text with its zero into capacity bytes at most; a text
// that does not fit is cut to capacity - 1 bytes plus a zero (a double-byte character or an
// escape may be cut at the end). Returns the bytes written without the zero.
int WideToTextBounded(char* output, const wchar_t* wide, int capacity);

// Copies text with its zero into size bytes; when it does not fit, the copy ends before any
// character or escape that would be cut. Returns the bytes copied without the zero. A negative
// size is reported and only the zero is written; a size of 0 writes nothing.
int CopyTextBounded(char* output, const char* text, int size);

// Last "\" of text, stepping over escapes and double-byte characters (whose trail byte may be
// 0x5C); null when there is none.
const char* FindLastBackslash(const char* text);
inline char* FindLastBackslash(char* text) {
    return const_cast<char*>(FindLastBackslash(static_cast<const char*>(text)));
}
