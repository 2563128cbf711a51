// The prepared body reaches the engine through a file: one per editor thread, rewritten by every
// load, so that the engine reads the mail as a document of its own with its relative links.
#include <stdio.h>
#include <string.h>

#include <string>

#include "document/MailBodyPrep.h"
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "platform/ScopedWin.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"
#include "window/EditorWindow.h"

namespace {

// The file content: JIS text goes as it is (its escapes are the charset), everything else as
// UTF-16 with its byte-order mark. Empty on out of memory.
bool MakeFileContent(const CAddBuffer& text, CAddBuffer& content) {
    if (HasJisEscape(text.Data(), text.Length()))
        return content.Append(text.Data(), text.Length()) != 0;
    CAddBuffer wide;
    if (!WideCopyOf(text.Data(), text.Length(), wide)) return false;
    return content.Append("\xFF\xFE", 2) && content.Append(wide.Data(), wide.Length());
}

bool WriteWholeFile(const wchar_t* path, const CAddBuffer& content) {
    ScopedKernelHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), content.Data(), static_cast<DWORD>(content.Length()), &written,
                   nullptr) ||
        written != static_cast<DWORD>(content.Length()))
        return false;
    return SetEndOfFile(file.get()) != FALSE;
}

std::optional<std::wstring> WideTextOf(const CAddBuffer& text) {
    CAddBuffer wide;
    if (!WideCopyOf(text.Data(), text.Length(), wide)) return std::nullopt;
    return std::wstring(wide.WideData(), static_cast<size_t>(wide.Length() / 2));
}

void Navigate(EditorWindow* editor, const wchar_t* url) {
    if (editor->area) editor->area->Navigate(url);
}

}  // namespace

bool WideCopyOf(const char* text, int length, CAddBuffer& wide) {
    // ConvertToWide works on a whole buffer, so the text goes into one of its own first.
    wide.Clear();
    if (length > 0 && !wide.Append(text, length)) return false;
    return wide.ConvertToWide() > 0 || length == 0;  // 0 for a text means out of memory
}

std::string TempHtmlPath() {
    char name[64];
    snprintf(name, sizeof name, "TempMail\\HtmlEditTemp%lu.html",
             static_cast<unsigned long>(GetCurrentThreadId()));
    return HostBaseFolder() + name;
}

void WriteTempHtml(EditorWindow* editor, const CAddBuffer& html) {
    editor->documentReady = false;
    editor->loadedHtml.Clear();
    editor->loadedHtml.Append(html.Data(), html.Length());

    CAddBuffer editable;
    const CAddBuffer* text = &html;
    if (editor->area) {
        editor->area->LeaveDesignMode();
        if (editor->area->traits().bodyEditableByAttribute) {
            editable.Append(html.Data(), html.Length());
            MakeBodyEditable(editable, true);
            text = &editable;
        }
    }

    const std::string path = TempHtmlPath();
    const WIDETEXT widePath(path.c_str());
    CAddBuffer content;
    const bool written = MakeFileContent(*text, content) && WriteWholeFile(widePath, content);
    if (written) {
        if (auto notify = HostService<PmFnVoid>(PmSvcOnTempFileWritten)) notify();
    }
    editor->loadTick = GetTickCount();
    editor->pendingHtml.reset();
    if (!written) {
        // The mail stays in memory and is written into the blank page once it is there.
        editor->pendingHtml = WideTextOf(*text);
        Navigate(editor, L"about:blank");
        return;
    }
    Navigate(editor, widePath);
}
