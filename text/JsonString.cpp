#include "text/JsonString.h"

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::wstring DecodeJsonString(const wchar_t* literal, size_t length, JsonStringRules rules) {
    std::wstring out;
    if (literal == nullptr || length == 0) return out;
    out.reserve(length);
    // Only a quote at index 0 is skipped; any later unescaped quote ends decoding.
    size_t i = literal[0] == L'"' ? 1 : 0;
    while (i < length) {
        const wchar_t c = literal[i];
        if (c == L'"') break;
        if (c != L'\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash in the last position is dropped and decoding stops.
        if (i + 1 >= length) break;
        const wchar_t e = literal[i + 1];
        i += 2;
        switch (e) {
            case L'b': out += L'\b'; break;
            case L'f': out += L'\f'; break;
            case L'n': out += L'\n'; break;
            case L'r': out += L'\r'; break;
            case L't': out += L'\t'; break;
            case L'u': {
                unsigned value = 0;
                int digits = 0;
                while (digits < 4 && i + digits < length && HexValue(literal[i + digits]) >= 0) {
                    value = value << 4 | static_cast<unsigned>(HexValue(literal[i + digits]));
                    ++digits;
                }
                if (digits == 4) {
                    if (value != 0 || !rules.dropZeroUnits) out += static_cast<wchar_t>(value);
                    i += 4;
                } else if (rules.dropBadEscapes && i + 4 <= length) {
                    i += 4;
                } else {
                    out += L'u';
                }
                break;
            }
            default: out += e; break;
        }
    }
    return out;
}
