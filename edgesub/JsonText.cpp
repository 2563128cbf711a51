// Text going into script literals and coming back as the engine's JSON text.
#include <wchar.h>

#include "edgesub/ScriptText.h"
#include "text/JsonString.h"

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

// The engine hands results on as C strings, and drops a malformed \u escape whole.
std::wstring DecodeJsonString(const wchar_t* json) {
    if (json == nullptr) return std::wstring();
    JsonStringRules rules;
    rules.dropZeroUnits = true;
    rules.dropBadEscapes = true;
    return ::DecodeJsonString(json, wcslen(json), rules);
}

int ClampPagePercent(int percent) {
    if (percent < 20) return 20;
    if (percent > 100) return 100;
    return percent;
}

}  // namespace edgesub
