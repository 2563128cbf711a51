#include "text/HeaderScan.h"

#include "text/ExtSjis.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool NameMatches(const char* line, const char* name, int nameLength) {
    for (int i = 0; i < nameLength; ++i) {
        // A zero in the line ends it; it can only match a zero in the name, where it stops.
        if (AsciiLower(line[i]) != AsciiLower(name[i])) return false;
        if (line[i] == 0) return false;
    }
    return true;
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

}  // namespace

const char* NextLine(const char* text) {
    const char* p = text;
    while (*p) {
        if (IsTextEscape(p)) {
            p += kEscapeLength;
        } else if (*p == '\r') {
            return p[1] == '\n' ? p + 2 : p + 1;
        } else if (*p == '\n') {
            return p + 1;
        } else {
            ++p;
        }
    }
    return p;
}

const char* FindHeaderEnd(const char* header) {
    const char* p = header;
    while (*p && !IsLineEnd(*p)) p = NextLine(p);
    return p;
}

const char* FindHeaderField(const char* header, const char* name, int nameLength) {
    for (const char* line = header; *line && !IsLineEnd(*line); line = NextLine(line)) {
        if (!NameMatches(line, name, nameLength)) continue;
        const char* value = line + nameLength;
        if (nameLength == 0 || name[nameLength - 1] != ':') {
            // The name was given without its colon: the value starts behind the colon, unless a
            // blank or the line end comes first.
            const char* q = value;
            while (static_cast<unsigned char>(*q) >= '!' && *q != ':') ++q;
            if (*q == ':') value = q + 1;
        }
        value = SkipBlanks(value);
        // "Subject:" alone on its line, continued on folded lines.
        while (IsLineEnd(*value)) {
            const char* next = NextLine(value);
            if (!IsBlank(*next)) break;
            value = SkipBlanks(next);
        }
        return value;
    }
    return nullptr;
}
