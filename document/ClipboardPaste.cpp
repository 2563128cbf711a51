// The editor's own pastes: as quotation, as plain text, and the clipboard's text built into HTML
// for an editing area that takes HTML at the caret.
#include <windows.h>

#include <string>

#include "document/MailSession.h"
#include "platform/ScopedWin.h"
#include "platform/browser/ClipboardBridge.h"
#include "process/ProcessState.h"
#include "text/CfHtml.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"
#include "window/HostCommands.h"

namespace {

constexpr char kQuoteOpen[] =
    "<BLOCKQUOTE style=\"BORDER-LEFT: #000000 2px solid; PADDING-LEFT: 5px; PADDING-RIGHT: 0px; "
    "MARGIN-LEFT: 5px; MARGIN-RIGHT: 0px\" dir=ltr>";
constexpr char kQuoteClose[] = "</BLOCKQUOTE><DIV>&nbsp;</DIV>";
static_assert(sizeof kQuoteOpen - 1 == 135 && sizeof kQuoteClose - 1 == 30);

// The host's plain paste command: the area's paste of the clipboard, then the picture check.
constexpr unsigned kHostPaste = 41;

// The most HTML a text paste builds, in bytes of extended Shift_JIS.
constexpr size_t kTextPasteLimit = 104857600;

// Shows the clipboard-open failure in English or Japanese, as the process setting chooses, over
// the active window.
void ShowClipboardOpenFailure() {
    const wchar_t* text = Process().englishTexts ? L"Failed to open clipboard."
                                                 : L"クリップボードがオープン出来ませんでした。";
    MessageBoxW(GetActiveWindow(), text, Process().applicationTitle, MB_OK | MB_ICONERROR);
}

// The owner comes from the host's owner-window service; when the host offers none, the box has no
// owner.
void ShowPasteFailure() {
    const wchar_t* text = Process().englishTexts
                              ? L"Paste failed. Maybe the text is too long."
                              : L"貼り付けに失敗しました。たぶんテキストが長すぎます。";
    auto ownerOf = HostService<PmFnGetOwnerWindow>(PmSvcGetOwnerWindow);
    MessageBoxW(ownerOf ? ownerOf() : nullptr, text, Process().applicationTitle,
                MB_OK | MB_ICONERROR);
}

// Each paste the editor triggers is logged first, then host command 41 runs: the area's own paste
// of the clipboard, then the picture check.
int RunPasteCommand(EditorWindow* editor) {
    HostLog(0, "HtmlEditor: ExecCommand %u", kHostPaste);
    return RunHostEditCommand(editor, kHostPaste);
}

// The length of a line of text that ends at CR LF, a lone CR, a lone LF or the end; *next is
// where the following line begins.
size_t LineAt(const std::wstring& text, size_t at, size_t* next, bool* broken) {
    // A lone CR ends a line on its own; only an LF right after a CR is eaten with it. Example: in
    // "ab\r\ncd", at 0 returns 2 with *next 4; in "a\rb", at 0 returns 1 with *next 2.
    size_t end = at;
    while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
    *broken = end < text.size();
    size_t after = end;
    if (after < text.size() && text[after++] == L'\r' && after < text.size() &&
        text[after] == L'\n')
        ++after;
    *next = after;
    return end - at;
}

// Appends UTF-16 units as extended Shift_JIS.
void AppendText(std::string* out, const wchar_t* units, size_t count) {
    if (count == 0) return;
    const size_t at = out->size();
    // The string grows to the most room count units can take at kEscapeLength bytes each, then
    // shrinks to where WideToText stopped.
    out->resize(at + count * kEscapeLength);
    char* end = WideToText(out->data() + at, units, static_cast<int>(count));
    out->resize(static_cast<size_t>(end - out->data()));
}

// One line for the HTML of a text paste: tab and blank as "&nbsp;", the markup characters as
// entities, everything else as extended Shift_JIS.
void AppendEscapedLine(std::string* out, const wchar_t* line, size_t length) {
    // run marks where the stretch not yet written begins, so text and entities keep their order:
    // "a<b" is written as "a", "&lt;", "b".
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* entity = nullptr;
        switch (line[i]) {
            case L'\t':
            case L' ': entity = "&nbsp;"; break;
            case L'&': entity = "&amp;"; break;
            case L'<': entity = "&lt;"; break;
            case L'>': entity = "&gt;"; break;
            default: continue;
        }
        AppendText(out, line + run, i - run);
        *out += entity;
        run = i + 1;
    }
    AppendText(out, line + run, length - run);
}

// The UTF-8 fragment of a quotation of plain text: one DIV per line inside the wrapper.
std::string QuotedTextFragment(const std::wstring& text) {
    std::string fragment = kQuoteOpen;
    fragment += "<DIV>";
    for (size_t at = 0; at < text.size();) {
        size_t next = 0;
        bool broken = false;
        const size_t length = LineAt(text, at, &next, &broken);
        // A stretch of ordinary characters is converted to UTF-8 in one call; i = j - 1 makes the
        // loop's ++i land on the next special character.
        for (size_t i = at; i < at + length; ++i) {
            switch (text[i]) {
                case L' ': fragment += "&nbsp;"; break;
                case L'&': fragment += "&amp;"; break;
                case L'<': fragment += "&lt;"; break;
                case L'>': fragment += "&gt;"; break;
                default: {
                    size_t j = i;
                    while (j < at + length && text[j] != L' ' && text[j] != L'&' &&
                           text[j] != L'<' && text[j] != L'>')
                        ++j;
                    const int units = static_cast<int>(j - i);
                    // The first call only measures the UTF-8 size so the fragment can be grown
                    // before the second call writes into it.
                    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data() + i, units,
                                                          nullptr, 0, nullptr, nullptr);
                    const size_t base = fragment.size();
                    fragment.resize(base + static_cast<size_t>(bytes));
                    WideCharToMultiByte(CP_UTF8, 0, text.data() + i, units, fragment.data() + base,
                                        bytes, nullptr, nullptr);
                    i = j - 1;
                }
            }
        }
        // A break closes the DIV, and a new one opens only when text follows, so "a\nb" gives two
        // DIVs and "a\n" just one.
        if (broken) {
            fragment += "</DIV>\r\n";
            if (next < text.size()) fragment += "<DIV>";
        }
        at = next;
    }
    // When the text did not end in a break, its last DIV is still open; empty text gives
    // "<DIV></DIV>".
    if (text.empty() || (text.back() != L'\n' && text.back() != L'\r')) fragment += "</DIV>";
    fragment += kQuoteClose;
    return fragment;
}

// What the clipboard held before the editor's paste, to be put back afterwards.
struct SavedClipboard {
    bool hasHtml = false;
    // Set only when both the raw block and its decoded text could be read, since the restore needs
    // the block and the quotation needs the text.
    bool hasText = false;
    std::string html;
    std::string textBlock;
    std::wstring text;
};

void ReadSaved(SavedClipboard* saved) {
    saved->hasHtml = pmb::ReadClipboardBlock(pmb::HtmlClipboardFormat(), &saved->html);
    saved->hasText = pmb::ReadClipboardBlock(CF_UNICODETEXT, &saved->textBlock) &&
                     pmb::ReadClipboardUnicodeText(&saved->text);
}

// Puts the block alone on the clipboard, pastes it, and gives the user's clipboard back.
int PasteRewritten(EditorWindow* editor, const std::string& block, const SavedClipboard& saved) {
    {
        // The clipboard is closed at the end of this scope, before the paste command runs, so the
        // area's paste can open it.
        ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
        if (!clipboard.IsOpen()) return 0;
        EmptyClipboard();
        // The length counts the terminating NUL of the block.
        pmb::PutClipboardBlock(pmb::HtmlClipboardFormat(), block.c_str(), block.size() + 1);
    }
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    RunPasteCommand(editor);
    // After the paste only the HTML and Unicode text formats that ReadSaved kept are put back; any
    // other format the user had is gone.
    ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
    if (!clipboard.IsOpen()) return 0;
    EmptyClipboard();
    if (saved.hasHtml)
        pmb::PutClipboardBlock(pmb::HtmlClipboardFormat(), saved.html.data(), saved.html.size());
    if (saved.hasText)
        pmb::PutClipboardBlock(CF_UNICODETEXT, saved.textBlock.data(), saved.textBlock.size());
    return 1;
}

}  // namespace

// Every line that ends in a break becomes a DIV, and the last line without one becomes a SPAN.
// Example: "ab\r\n\r\ncd" gives "<div>ab</div><div><br></div><span>cd</span>", and "ab\n" gives
// "<div>ab</div><br>".
int PasteTextToEdge(EditorWindow* editor, const wchar_t* text) {
    if (!editor->area || text == nullptr) return 0;
    const std::wstring source(text);
    std::string html;
    for (size_t at = 0; at < source.size();) {
        size_t next = 0;
        bool broken = false;
        const size_t length = LineAt(source, at, &next, &broken);
        // Reckons a line at two bytes per unit and stops before a line that would reach the limit;
        // the check after the line catches entities that ran past it.
        if (html.size() + 2 * length >= kTextPasteLimit) break;
        const bool last = !broken;
        html += last ? "<span>" : "<div>";
        AppendEscapedLine(&html, source.data() + at, length);
        if (last) {
            html += "</span>";
        } else {
            if (length == 0 && next < source.size()) html += "<br>";
            html += "</div>";
            if (next >= source.size()) html += "<br>";
        }
        at = next;
        if (html.size() >= kTextPasteLimit) break;
    }
    // One wide unit per byte plus the terminator is the room given; the string is cut to where
    // TextToWide stopped.
    std::wstring wide(html.size() + 1, L'\0');
    wchar_t* end = TextToWide(wide.data(), html.c_str(), static_cast<int>(html.size()));
    wide.resize(static_cast<size_t>(end - wide.data()));
    return SUCCEEDED(editor->area->InsertHtml(wide.c_str())) ? 1 : 0;
}

int PasteClipboardTextToEdge(EditorWindow* editor) {
    // Areas that paste a rewritten clipboard are refused here and return 0; a paste failure
    // message shows only when the insert itself fails.
    if (!editor->area || editor->area->traits().pastesRewrittenClipboard) return 0;
    std::wstring text;
    {
        ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
        if (!clipboard.IsOpen()) return 0;
        if (!pmb::ReadClipboardUnicodeText(&text)) return 0;
    }
    if (!PasteTextToEdge(editor, text.c_str())) {
        ShowPasteFailure();
        return 0;
    }
    return 1;
}

int PasteAsPlainText(EditorWindow* editor) {
    if (!editor->area) return 0;
    // Without Unicode text on the clipboard there is nothing to paste: only a beep.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        MessageBeep(MB_ICONHAND);
        return 0;
    }
    const bool rewrite = editor->area->traits().pastesRewrittenClipboard;
    std::wstring text;
    {
        ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
        if (!clipboard.IsOpen()) {
            ShowClipboardOpenFailure();
            return 0;
        }
        const bool hasText = pmb::ReadClipboardUnicodeText(&text);
        // The clipboard then holds the text alone, and the user's HTML is not put back afterwards.
        if (rewrite && hasText && IsClipboardFormatAvailable(pmb::HtmlClipboardFormat())) {
            // The area's paste takes HTML first: only the text is left for it.
            EmptyClipboard();
            pmb::PutClipboardUnicodeText(text);
        }
    }
    // Here the editor inserts the text itself, and empty text returns 0. On the rewrite path 1 is
    // returned whatever the paste command does.
    if (!rewrite) return text.empty() ? 0 : PasteTextToEdge(editor, text.c_str());
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    RunPasteCommand(editor);
    return 1;
}

int PasteAsQuotation(EditorWindow* editor) {
    if (!editor->area) return 0;
    const bool rewrite = editor->area->traits().pastesRewrittenClipboard;
    SavedClipboard saved;
    {
        ScopedClipboard clipboard(editor->window, pmb::kClipboardPatienceMs);
        if (!clipboard.IsOpen()) {
            ShowClipboardOpenFailure();
            return 0;
        }
        ReadSaved(&saved);
    }
    // An empty clipboard, or one with neither form, falls back to the plain paste command.
    if (!saved.hasHtml && !saved.hasText) {
        RunPasteCommand(editor);
        return 1;
    }
    if (!rewrite) {
        // HTML without text gives nothing to quote here; the user's clipboard stays as it is.
        if (!saved.hasText) return 0;
        std::wstring quoted;
        for (size_t at = 0; at < saved.text.size();) {
            size_t next = 0;
            bool broken = false;
            const size_t length = LineAt(saved.text, at, &next, &broken);
            // Each line gets "> " and an LF, whatever its break was: "a\r\nb" becomes "> a\n>
            // b\n".
            quoted.append(L"> ").append(saved.text, at, length).append(1, L'\n');
            at = next;
        }
        PasteTextToEdge(editor, quoted.c_str());
        return 1;
    }
    std::string block;
    if (saved.hasHtml) {
        // Only the CF_HTML part the block's own header counts is kept before the fragment is
        // wrapped in the quotation markup.
        block.assign(saved.html, 0, CfHtmlLength(saved.html.data(), saved.html.size()));
        if (!WrapCfHtmlFragment(&block, kQuoteOpen, kQuoteClose)) return 0;
    } else {
        // Text alone is turned into DIVs inside the quotation wrapper and given a CF_HTML header.
        block = BuildCfHtml(QuotedTextFragment(saved.text));
    }
    return PasteRewritten(editor, block, saved);
}
