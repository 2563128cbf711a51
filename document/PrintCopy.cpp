/*
 * Turns a mail's header lines and attachment list, held as extended Shift_JIS, into HTML for a
 * print copy, decoding each byte with the code page of the chosen charset row and keeping that
 * code page's double-byte pairs whole. The header block, the attachment list, a style element with
 * a hanging indent and optional font, and the document's own HTML are joined behind a byte-order
 * mark. The copy's path is derived from the shown document's URL. Text from the host is copied
 * only after each memory region it spans is checked as committed and readable.
 */
#include "document/PrintCopy.h"

#include <string.h>

#include "document/MailCharset.h"
#include "text/ExtSjis.h"

namespace {

// A header line's block: wrapped continuation lines start 2em further in than its first
// character.
constexpr wchar_t kLineBlock[] = L"<div class=\"_pmh\">";

// Guard or no-access pages count as unreadable even when a read bit is also set; execute-only
// pages carry none of the listed bits and fail too.
bool IsReadable(DWORD protect) {
    if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// One character outside ASCII decoded with the code page: "?" unless it gives exactly one unit.
void AppendDecoded(UINT codePage, const char* bytes, int count, std::wstring* html) {
    wchar_t units[4] = {};
    // With MB_ERR_INVALID_CHARS an invalid sequence yields 0 units, and a surrogate pair yields 2;
    // both become "?".
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, count, units, 4);
    html->push_back(n == 1 ? units[0] : L'?');
}

// What a font name may bring into the style declaration: nothing that ends the declaration, the
// rule or the style element.
bool KeepsInFontName(wchar_t c) {
    return c >= 0x20 && !wcschr(L";{}<>\"\\", c);
}

std::wstring Wide(const char* text) {
    std::wstring wide(strlen(text) + 1, L'\0');
    // The buffer holds one unit per input byte, and the returned end pointer trims it to what was
    // written.
    wide.resize(TextToWide(wide.data(), text, static_cast<int>(wide.size() - 1)) - wide.data());
    return wide;
}

}  // namespace

int CharsetIndex(const char* name) {
    if (!name) return 0;
    // Row 0 is the fallback, so the search starts at row 1; "gb2312" gives 2, and an unknown name
    // gives 0.
    for (int row = 1; row < kMailCharsetCount; ++row)
        if (strcmp(MailCharsetRow(row)->name, name) == 0) return row;
    return 0;
}

void HeaderTextToHtml(const char* text, size_t length, int charsetRow, std::wstring* html) {
    const MailCharset* row = MailCharsetRow(charsetRow);
    const DoubleByteRule* rule = DoubleByteRuleOfRow(charsetRow);
    // A row outside the table falls back to row 0.
    if (!row || !rule) {
        row = MailCharsetRow(0);
        rule = DoubleByteRuleOfRow(0);
    }
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = b[i];
        if (c == kEscapeByte && i + kEscapeLength <= length && IsTextEscape(text + i)) {
            html->push_back(DecodeTextEscape(text + i));
            i += kEscapeLength;
        } else if (rule->lead[c] && i + 1 < length && rule->trail[b[i + 1]]) {
            AppendDecoded(row->codePage, text + i, 2, html);
            i += 2;
        } else if (c >= 0x80) {
            AppendDecoded(row->codePage, text + i, 1, html);
            ++i;
        } else if (c == '\r' || c == '\n') {
            html->append(L"</div>");
            // CR LF counts as one break; a break at the very end of the text opens no new block.
            if (b[i] == '\r') ++i;
            if (i < length && b[i] == '\n') ++i;
            if (i < length) html->append(kLineBlock);
        } else if (c == ' ') {
            // A run of blanks keeps its width while still allowing wraps. For three blanks, the
            // first stays a blank, the second becomes "&nbsp;", and the third is written as a
            // blank and skipped past.
            if (i > 0 && b[i - 1] == ' ') {
                html->append(L"&nbsp;");
                if (i + 1 < length && b[i + 1] == ' ') {
                    html->push_back(L' ');
                    ++i;
                }
            } else {
                html->push_back(L' ');
            }
            ++i;
        } else {
            switch (c) {
                case '"': html->append(L"&quot;"); break;
                case '&': html->append(L"&amp;"); break;
                case '<': html->append(L"&lt;"); break;
                case '>': html->append(L"&gt;"); break;
                default: html->push_back(static_cast<wchar_t>(c)); break;
            }
            ++i;
        }
    }
}

std::wstring PrintCopyStyle(const PrintHeaderSettings* fontSettings) {
    std::wstring style = L"<style>\r\n._pmh{text-align:left;padding-left:2em;text-indent:-2em;";
    if (fontSettings) {
        std::wstring name;
        for (wchar_t c : Wide(fontSettings->fontName))
            if (KeepsInFontName(c)) name.push_back(c);
        // A name left empty or all blanks after filtering becomes Tahoma.
        if (name.find_first_not_of(L' ') == std::wstring::npos) name = L"Tahoma";
        // The size is in tenths of a point: 0 means 105, written "10.5pt"; 120 is written
        // "12.0pt".
        const unsigned size = fontSettings->fontSize ? fontSettings->fontSize : 105;
        style += L"font-family:" + name + L"; font-size: " + std::to_wstring(size / 10) + L"." +
                 std::to_wstring(size % 10) + L"pt;";
    }
    style += L"}\r\n</style>\r\n";
    return style;
}

std::wstring BuildPrintCopy(const PrintCopyParts& parts) {
    std::wstring header, list;
    if (!parts.header.empty()) {
        header = kLineBlock;
        HeaderTextToHtml(parts.header.data(), parts.header.size(), parts.charsetRow, &header);
        header += L"<br></div>\r\n";
    }
    if (!parts.attachments.empty()) {
        list = L"<br><hr>";
        list += kLineBlock;
        HeaderTextToHtml(parts.attachments.data(), parts.attachments.size(), parts.charsetRow,
                         &list);
    }
    const std::wstring style = PrintCopyStyle(parts.fontSettings);
    std::wstring copy;
    copy.reserve(1 + style.size() + header.size() + parts.documentHtml.size() + list.size());
    copy.push_back(L'\xFEFF');
    copy += style;
    copy += header;
    copy += parts.documentHtml;
    copy += list;
    return copy;
}

std::string PrintCopyPathOf(const std::wstring& documentUrl) {
    std::wstring path = documentUrl;
    if (_wcsnicmp(path.c_str(), L"file:///", 8) == 0) path.erase(0, 8);
    // Only a path starting with a drive letter, a colon and a slash or backslash is taken; a UNC
    // path or a web URL gives an empty result.
    if (path.size() < 3 || path[1] != L':' || (path[2] != L'/' && path[2] != L'\\')) return {};
    // Four bytes per unit leaves room for any converted character; the path without the suffix
    // must fit in MAX_PATH - 1 bytes.
    std::string text(path.size() * 4 + 1, '\0');
    text.resize(WideToText(text.data(), path.data(), static_cast<int>(path.size())) - text.data());
    if (text.size() > MAX_PATH - 1) return {};
    return text + kPrintCopySuffix;
}

bool ReadHostText(const char* text, size_t limit, std::string* out) {
    out->clear();
    if (!text) return false;
    const char* at = text;
    size_t left = limit;
    while (left > 0) {
        MEMORY_BASIC_INFORMATION region{};
        // Each pass checks the region holding `at` and scans for the zero only up to that region's
        // end or the limit, so memchr never reaches an unchecked page.
        if (!VirtualQuery(at, &region, sizeof region) || region.State != MEM_COMMIT ||
            !IsReadable(region.Protect)) {
            return false;
        }
        const char* regionEnd = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        size_t span = static_cast<size_t>(regionEnd - at);
        if (span > left) span = left;
        if (const void* zero = memchr(at, 0, span)) {
            out->assign(text, static_cast<const char*>(zero) - text);
            return true;
        }
        at += span;
        left -= span;
    }
    // No terminator within limit bytes: false, with out left empty.
    return false;
}
