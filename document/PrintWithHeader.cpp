/*
 * Prints a body-only mail with the host's header lines above it and its attachment list below it.
 * It does so by writing a print copy of the document to a file and sending the view to that file.
 * PrintWithHeader gathers the parts through functions that the host module exports, builds the
 * copy, and writes it as UTF-16 wchar_t data. It then records the copy's path in tempHtmlPath,
 * sets printState to 1 and starts a one-second print timer. EndPrint undoes this: it deletes the
 * file and navigates back to the copy's path without its suffix. PrintWithHeader refuses while
 * printState is non-zero, so EndPrint has to run before the next print can start.
 */
#include "document/PrintWithHeader.h"

#include <windows.h>

#include "document/PrintCopy.h"
#include "process/AnsiBridge.h"
#include "process/Clock.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

typedef int(PMCALL* HeaderViewFn)(void);
typedef const char*(PMCALL* HostTextFn)(void);

// What the host exports for printing, looked up in its module.
struct HostPrintExports {
    HeaderViewFn headerView = nullptr;
    HostTextFn smallCurrentHeader = nullptr;
    HostTextFn currentCharSet = nullptr;
    HostTextFn printAttachList = nullptr;  // optional

    // Succeeds only when HeaderView, SmallCurrentHeader and CurrentCharSet are all found; a
    // missing GetPrintAttachList only means there is no attachment list.
    bool Find() {
        auto hostModule = HostService<PmFnGetHostModule>(PmSvcGetHostModule);
        HMODULE host = hostModule ? hostModule() : nullptr;
        if (!host) return false;
        headerView = reinterpret_cast<HeaderViewFn>(GetProcAddress(host, "HeaderView"));
        smallCurrentHeader =
            reinterpret_cast<HostTextFn>(GetProcAddress(host, "SmallCurrentHeader"));
        currentCharSet = reinterpret_cast<HostTextFn>(GetProcAddress(host, "CurrentCharSet"));
        printAttachList =
            reinterpret_cast<HostTextFn>(GetProcAddress(host, "GetPrintAttachList"));
        return headerView && smallCurrentHeader && currentCharSet;
    }
};

// A charset name is short; anything longer is no name of the table.
constexpr size_t kCharsetNameLimit = 64;

std::wstring WideOf(const std::string& text) {
    // Room for one wide unit per byte plus one; TextToWide returns its end pointer, which trims
    // the string to the units actually written.
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(TextToWide(wide.data(), text.data(), static_cast<int>(text.size())) - wide.data());
    return wide;
}

std::string TextOf(const wchar_t* wide) {
    const int units = static_cast<int>(wcslen(wide));
    // Allows four bytes per UTF-16 unit plus a terminator; the result is then cut at WideToText's
    // end pointer.
    std::string text(static_cast<size_t>(units) * 4 + 1, '\0');
    text.resize(WideToText(text.data(), wide, units) - text.data());
    return text;
}

// Open read/write, shared, created when missing; cut at the end of what was written.
bool WritePrintCopy(const std::string& path, const std::wstring& content) {
    WIDETEXT widePath(path.c_str());
    // OPEN_ALWAYS keeps any older, longer content in the file, so SetEndOfFile below is what cuts
    // it at the new end.
    HANDLE file = CreateFileW(widePath, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char* bytes = reinterpret_cast<const char*>(content.data());
    size_t left = content.size() * sizeof(wchar_t);
    bool ok = true;
    while (ok && left > 0) {
        DWORD written = 0;
        // WriteFile takes a DWORD count, so a large copy goes out in pieces of at most 1 GiB each.
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        // A short write counts as a failure and ends the loop.
        ok = WriteFile(file, bytes, chunk, &written, nullptr) && written == chunk;
        bytes += written;
        left -= written;
    }
    ok = SetEndOfFile(file) && ok;
    CloseHandle(file);
    // A partly written copy is deleted rather than left behind.
    if (!ok) TextDeleteFile(path.c_str());
    return ok;
}

void NavigateToFile(EditorWindow* editor, const std::string& path) {
    editor->area->Navigate((L"file:///" + WideOf(path)).c_str());
}

}  // namespace

void ShowPrintWaiting() {
    if (auto status = HostService<PmFnSetStatusText>(PmSvcSetStatusText)) {
        status(Process().englishTexts ? "Waiting Print..."
                                      : TextOf(L"印刷待機中...").c_str());
    }
}

int PrintWithHeader(EditorWindow* editor, bool printHeader) {
    // A non-zero printState means a copy is already pending, so at most one print copy exists per
    // editor.
    if (!editor->area || !editor->bodyOnly || editor->printState != 0) {
        return 0;
    }
    HostPrintExports host;
    if (!host.Find()) return 0;
    // Any HeaderView answer other than 1 turns the header off, even when the caller asked for it.
    if (host.headerView() != 1) printHeader = false;
    // Each pointer is read once, bounded: the host's text may lack its terminator.
    PrintCopyParts parts;
    const char* list = host.printAttachList ? host.printAttachList() : nullptr;
    // With neither a header nor an attachment list, the copy would add nothing, and 0 lets the
    // caller print the view as it is.
    if (!printHeader && !list) return 0;
    ReadHostText(list, kHostTextLimit, &parts.attachments);
    if (printHeader) ReadHostText(host.smallCurrentHeader(), kHostTextLimit, &parts.header);
    std::string charset;
    if (ReadHostText(host.currentCharSet(), kCharsetNameLimit, &charset))
        parts.charsetRow = CharsetIndex(charset.c_str());

    // Tries the whole document first and the body's outer HTML as a fallback; only when both fail
    // is there nothing to print.
    if (FAILED(editor->area->ReadDocument(&parts.documentHtml)) &&
        FAILED(editor->area->ReadBodyOuter(&parts.documentHtml))) {
        return 0;
    }
    PrintHeaderSettings viewer{};
    // viewer lives on this stack frame, so fontSettings is only valid until this call returns.
    if (ReadViewerSettings(&viewer) && (viewer.flags & kViewerPrintHeaderFont))
        parts.fontSettings = &viewer;

    std::wstring url;
    if (FAILED(editor->area->CurrentUrl(&url))) return 0;
    const std::string path = PrintCopyPathOf(url);
    // An empty path means no place to write the copy, and a failed write has already removed the
    // file.
    if (path.empty() || !WritePrintCopy(path, BuildPrintCopy(parts))) return 0;

    editor->documentReady = true;
    editor->loadTick = EditorTicks();
    editor->printCopyLoaded = false;
    NavigateToFile(editor, path);
    // Set only after the navigation has started, so every early return above leaves the editor as
    // it was.
    editor->printState = 1;
    editor->printWaitSince = EditorTicks();
    SetTimer(editor->window, kTimerPrint, 1000, nullptr);
    // Kept so EndPrint can delete this file and find the original document's path again.
    editor->tempHtmlPath = path;
    ShowPrintWaiting();
    return 1;
}

void EndPrint(EditorWindow* editor) {
    // Returns at once when no print is pending, so a repeated call does nothing.
    if (editor->printState == 0) return;
    editor->printState = 0;
    std::string path = editor->tempHtmlPath;
    // Cleared before the file is deleted, so a later call finds no path to act on.
    editor->tempHtmlPath.clear();
    if (path.empty()) return;
    TextDeleteFile(path.c_str());
    // sizeof counts the suffix's terminator, hence the minus one; for a path that is some name
    // followed by the suffix, what remains is that name.
    const size_t suffix = sizeof kPrintCopySuffix - 1;
    // A path no longer than the suffix is left whole.
    if (path.size() > suffix) path.resize(path.size() - suffix);
    if (editor->area) NavigateToFile(editor, path);
    editor->loadTick = EditorTicks();
}
