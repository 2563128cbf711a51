#include "document/MailReadBack.h"

#include <string.h>

#include "document/MailCharset.h"
#include "document/TextScan.h"
#include "text/ExtSjis.h"
#include "text/HeaderScan.h"

namespace {

// The Content-Type value is looked at only when it is this short.
constexpr size_t kMaxContentTypeBytes = 118;

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes of a tag from its "<" up to and including its ">" (or to the end).
int TagLength(const char* s, int n) {
    const int gt = FindChar(s, n, 0, '>');
    return gt < 0 ? n : gt + 1;
}

// Tags compare without ASCII case; double-byte characters and escapes byte for byte.
bool SameTag(const char* a, const char* b, int length) {
    for (int i = 0; i < length;) {
        const int n = CharBytes(a + i, length - i);
        if (n != CharBytes(b + i, length - i)) return false;
        if (n == 1 ? LowerAscii(a[i]) != LowerAscii(b[i]) : memcmp(a + i, b + i, n) != 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// Bytes of the character at p as the caret count sees it: an escape, a lead byte with a byte
// of 0x40 or above, or one byte.
int CellChar(const char* p, int avail, int* cells) {
    const unsigned char b = static_cast<unsigned char>(p[0]);
    if (b == kEscapeByte && avail >= kEscapeLength && IsTextEscape(p)) {
        *cells = 2;
        return kEscapeLength;
    }
    if (IsSjisLeadByte(b) && avail >= 2 && static_cast<unsigned char>(p[1]) >= 0x40) {
        *cells = 2;
        return 2;
    }
    *cells = 1;
    return 1;
}

// Bytes of the line break at p (CR LF, CR or LF), or 0.
int LineBreakAt(const char* p, int avail) {
    if (p[0] == '\n') return 1;
    if (p[0] != '\r') return 0;
    return avail >= 2 && p[1] == '\n' ? 2 : 1;
}

}  // namespace

int DocumentDiffers(const char* newHtml, int newLength, const char* oldHtml, int oldLength) {
    int i = 0;
    int j = 0;
    for (;;) {
        while (i < newLength && IsBlankOrLineEnd(newHtml[i])) ++i;
        while (j < oldLength && IsBlankOrLineEnd(oldHtml[j])) ++j;
        if (i >= newLength || j >= oldLength) return 0;
        if (newHtml[i] == '<' && oldHtml[j] == '<') {
            const int a = TagLength(newHtml + i, newLength - i);
            const int b = TagLength(oldHtml + j, oldLength - j);
            const bool comments = a >= 4 && b >= 4 && memcmp(newHtml + i, "<!--", 4) == 0 &&
                                  memcmp(oldHtml + j, "<!--", 4) == 0;
            if (!comments && (a != b || !SameTag(newHtml + i, oldHtml + j, a))) return 1;
            i += a;
            j += b;
            continue;
        }
        // Characters compare whole, so that an escape's last byte is never taken for a blank.
        const int a = CharBytes(newHtml + i, newLength - i);
        const int b = CharBytes(oldHtml + j, oldLength - j);
        if (a != b || memcmp(newHtml + i, oldHtml + j, a) != 0) return 1;
        i += a;
        j += b;
    }
}

// A header block ends with an empty line, so that whatever follows it is never read as part of
// its last field. A host may hand over a block without it (or without the last line's break);
// the block then gets what it lacks. An empty block (body-only editing) stays empty.
int EndHeaderBlock(CAddBuffer& header) {
    const char* s = header.Data();
    const int n = header.Length();
    if (n == 0) return 1;
    auto endsWith = [&](const char* tail, int length) {
        return n >= length && memcmp(s + n - length, tail, length) == 0;
    };
    if (endsWith("\r\n\r\n", 4) || endsWith("\n\n", 2)) return 1;
    if (endsWith("\r\n", 2) || endsWith("\n", 1)) return header.Append("\r\n", 2);
    return header.Append("\r\n\r\n", 4);
}

bool CountCaretPosition(const char* text, int length, bool plainText, int* caretAdvance,
                        int* column, int* line) {
    int col = 0;
    int row = 0;
    int i = 0;
    bool found = false;
    while (i < length) {
        if (length - i >= kCaretMarkerLength &&
            memcmp(text + i, kCaretMarker, kCaretMarkerLength) == 0) {
            found = true;
            break;
        }
        if (const int br = LineBreakAt(text + i, length - i)) {
            ++row;
            col = 0;
            i += br;
            continue;
        }
        int cells = 0;
        i += CellChar(text + i, length - i, &cells);
        col += cells;
    }
    if (!found) return false;
    i += kCaretMarkerLength;
    int moves = caretAdvance ? *caretAdvance : 0;
    while (moves > 0 && i < length) {
        if (text[i] == '<') {
            // A tag uses up no moves; only the HTML source shows its bytes.
            int p = i;
            bool closed = false;
            while (p < length) {
                if (!plainText) {
                    if (const int br = LineBreakAt(text + p, length - p)) {
                        ++row;
                        col = 0;
                        p += br;
                        continue;
                    }
                }
                int cells = 0;
                const bool end = text[p] == '>';
                p += CellChar(text + p, length - p, &cells);
                if (!plainText) col += cells;
                if (end) {
                    closed = true;
                    break;
                }
            }
            if (!closed) break;
            i = p;
            continue;
        }
        // Any other character, a line break as well, is one move to the right.
        int cells = 0;
        const int br = LineBreakAt(text + i, length - i);
        i += br ? br : CellChar(text + i, length - i, &cells);
        col += br ? 1 : cells;
        --moves;
    }
    if (caretAdvance) *caretAdvance = moves;
    if (column) *column = col;
    if (line) *line = row;
    return true;
}

std::string MailCharsetNameFromHeader(const char* header) {
    if (!header) return std::string();
    const char* value = FindHeaderField(header, "Content-Type:", 13);
    if (!value) return std::string();
    const char* p = value;
    while (*p && *p != '\r' && *p != '\n') {
        if (static_cast<size_t>(p - value) > kMaxContentTypeBytes) return std::string();
        p += IsTextEscape(p) ? kEscapeLength : 1;
    }
    if (static_cast<size_t>(p - value) > kMaxContentTypeBytes) return std::string();
    std::string lower(value, p);
    const int length = static_cast<int>(lower.size());
    for (int i = 0; i < length;) {
        const int n = CharBytes(lower.data() + i, length - i);
        if (n == 1) lower[i] = LowerAscii(lower[i]);
        i += n;
    }
    const int at = FindWord(lower.data(), length, 0, "charset=", 8);
    if (at < 0) return std::string();
    int start = at + 8;
    if (start < length && lower[start] == '"') ++start;
    int end = start;
    while (end < length && lower[end] != '"' && lower[end] != ';' &&
           static_cast<unsigned char>(lower[end]) > 0x20) {
        ++end;
    }
    if (end - start <= 3) return std::string();
    const std::string name = lower.substr(start, end - start);
    for (int row = 0; row < kMailCharsetCount; ++row) {
        if (name == MailCharsetRow(row)->name) return name;
    }
    return std::string();
}
