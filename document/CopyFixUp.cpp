// The copy fix-up: a copy out of the IE engine writes a blank line between DIV and Word
// paragraphs into its plain text; the text forms on the clipboard lose the doubled breaks once.
#include <windows.h>

#include <string.h>

#include <string>

#include "document/MailSession.h"
#include "platform/ScopedWin.h"
#include "platform/browser/ClipboardBridge.h"
#include "window/EditorWindow.h"

namespace {

UINT MarkerFormat() {
    static const UINT format = RegisterClipboardFormatW(L"KelvaroPmHtmlEditConved");
    return format;
}

// A "<P " or "<LI " start tag whose attributes begin, after blanks, with class="MsoNormal".
bool HasWordParagraph(const std::string& html, const char* tag) {
    const size_t tagLength = strlen(tag);
    for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) {
        size_t p = at + tagLength;
        while (p < html.size() && html[p] == ' ') ++p;
        if (html.compare(p, 17, "class=\"MsoNormal\"") == 0) return true;
    }
    return false;
}

// Every CR LF CR LF becomes one CR LF, pairs taken from the left; true when one was merged.
template <typename Char>
bool MergeDoubleBreaks(const Char* text, size_t length, std::basic_string<Char>* merged) {
    merged->clear();
    merged->reserve(length);
    bool changed = false;
    for (size_t i = 0; i < length;) {
        if (i + 3 < length && text[i] == '\r' && text[i + 1] == '\n' && text[i + 2] == '\r' &&
            text[i + 3] == '\n') {
            merged->push_back('\r');
            merged->push_back('\n');
            i += 4;
            changed = true;
        } else {
            merged->push_back(text[i++]);
        }
    }
    return changed;
}

// The ANSI text on the clipboard, merged in place (it only gets shorter).
void MergeAnsiTextInPlace() {
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data == nullptr) return;
    char* locked = static_cast<char*>(GlobalLock(data));
    if (locked == nullptr) return;
    const size_t length = strnlen(locked, GlobalSize(data));
    std::string merged;
    if (MergeDoubleBreaks(locked, length, &merged)) {
        memcpy(locked, merged.data(), merged.size());
        memset(locked + merged.size(), 0, length - merged.size());
    }
    GlobalUnlock(data);
}

}  // namespace

bool CopyFixUpShowsParagraphs(const std::string& html) {
    return html.find("</DIV><DIV>") != std::string::npos || HasWordParagraph(html, "<P ") ||
           HasWordParagraph(html, "<LI ");
}

void FixCopiedText(EditorWindow* editor) {
    // The system's own clipboard watchers may hold it for a moment right after a change.
    ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
    if (!clipboard.IsOpen()) return;
    static const UINT ole = RegisterClipboardFormatW(L"Ole Private Data");
    static const UINT source = RegisterClipboardFormatW(L"msSourceUrl");
    if (!IsClipboardFormatAvailable(pmb::HtmlClipboardFormat()) ||
        !IsClipboardFormatAvailable(ole) || !IsClipboardFormatAvailable(source) ||
        IsClipboardFormatAvailable(MarkerFormat()))
        return;
    const char mark = 0;
    pmb::PutClipboardBlock(MarkerFormat(), &mark, 1);
    std::string html;
    std::wstring text;
    if (!pmb::ReadClipboardBlock(pmb::HtmlClipboardFormat(), &html) ||
        !pmb::ReadClipboardUnicodeText(&text))
        return;
    html.resize(strnlen(html.c_str(), html.size()));
    std::wstring merged;
    if (!CopyFixUpShowsParagraphs(html) || !MergeDoubleBreaks(text.data(), text.size(), &merged))
        return;
    const DWORD now = GetTickCount();
    editor->clipboardJoinTick = now ? now : 0xFFFFFFFF;
    pmb::PutClipboardUnicodeText(merged);
    MergeAnsiTextInPlace();
}
