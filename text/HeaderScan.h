// Walking a mail header block: CR LF (or bare CR or LF) separated lines of extended Shift_JIS,
// ending at a blank line or at the terminating zero. Escapes are stepped over whole, since the
// last byte of one may equal a CR.
#pragma once

// Start of the line after the one at text: behind the first CR (and an LF right after it) or the
// first LF; the terminating zero when there is no line end.
const char* NextLine(const char* text);

// The blank line that ends the header block (at its CR or LF), or the terminating zero. A text
// that starts with CR, LF or zero is returned as it is.
const char* FindHeaderEnd(const char* header);

// Value of the first field whose name starts with the nameLength bytes of name (ASCII case
// ignored); null when the header block has none. A name without a trailing ":" matches up to the
// next ":" of the line. Leading blanks are skipped, and an empty first line is followed into
// folded continuation lines.
const char* FindHeaderField(const char* header, const char* name, int nameLength);

inline char* NextLine(char* text) {
    return const_cast<char*>(NextLine(const_cast<const char*>(text)));
}
inline char* FindHeaderEnd(char* header) {
    return const_cast<char*>(FindHeaderEnd(const_cast<const char*>(header)));
}
inline char* FindHeaderField(char* header, const char* name, int nameLength) {
    return const_cast<char*>(FindHeaderField(const_cast<const char*>(header), name, nameLength));
}
