// Text going into script literals and coming back as the engine's JSON text.
#include <wchar.h>

#include "edgesub/ScriptText.h"

namespace edgesub {

namespace {

// The escape of one character, or null when the character goes in as it is.
const wchar_t* SimpleEscape(wchar_t c) {
    switch (c) {
        case L'"': return L"\\\"";
        case L'\'': return L"\\'";
        case L'\\': return L"\\\\";
        case L'\n': return L"\\n";
        case L'\r': return L"\\r";
        case L'\t': return L"\\t";
        case 0x2028: return L"\\u2028";
        case 0x2029: return L"\\u2029";
        default: return nullptr;
    }
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

void AppendEscaped(std::wstring& out, const wchar_t* text, size_t limit) {
    if (!text) return;
    wchar_t control[7];
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t* piece = SimpleEscape(*p);
        wchar_t single[2] = {*p, 0};
        if (!piece && *p < 0x20) {
            swprintf(control, 7, L"\\u%04x", static_cast<unsigned>(*p));
            piece = control;
        }
        if (!piece) piece = single;
        size_t n = wcslen(piece);
        if (limit != std::wstring::npos && out.size() + n > limit) return;
        out.append(piece, n);
    }
}

std::wstring Escaped(const wchar_t* text) {
    std::wstring out;
    AppendEscaped(out, text);
    return out;
}

// A leading quote is skipped; copying stops at an unescaped quote or the end. Escapes: b f n r t
// give their control characters; u with four hex digits gives that unit (0 is dropped, and
// four characters that are not all hex digits drop the whole escape); u with fewer than four
// characters left gives the letter u; any other character stands for itself; a backslash at
// the very end ends the text.
std::wstring DecodeJsonString(const wchar_t* json) {
    std::wstring out;
    if (!json) return out;
    const wchar_t* p = json;
    if (*p == L'"') ++p;
    while (*p && *p != L'"') {
        if (*p != L'\\') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        wchar_t c = *p;
        if (!c) break;
        ++p;
        switch (c) {
            case L'b': out.push_back(0x08); break;
            case L'f': out.push_back(0x0C); break;
            case L'n': out.push_back(0x0A); break;
            case L'r': out.push_back(0x0D); break;
            case L't': out.push_back(0x09); break;
            case L'u': {
                if (!p[0] || !p[1] || !p[2] || !p[3]) {
                    out.push_back(L'u');
                    break;
                }
                int value = 0;
                bool hex = true;
                for (int i = 0; i < 4; ++i) {
                    int digit = HexValue(p[i]);
                    if (digit < 0) hex = false;
                    value = value * 16 + (digit < 0 ? 0 : digit);
                }
                p += 4;
                if (hex && value != 0) out.push_back(static_cast<wchar_t>(value));
                break;
            }
            default: out.push_back(c); break;
        }
    }
    return out;
}

int ClampPagePercent(int percent) {
    if (percent < 20) return 20;
    if (percent > 100) return 100;
    return percent;
}

}  // namespace edgesub
