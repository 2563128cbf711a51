// PmTestHost: plays the mail client for the editor library.
//   PmTestHost.exe [--editor-dir DIR] [--english 0|1] [--host-version N] [--no-optional]
//                  [--convert-text FILE --html-out FILE [--charset N]]
//                  [--macro-executing]
//                  [--edit-window [--engine N] [--screenshot FILE.png] [--colour-menu-shot FILE.png]
//                   [--windows N] [--no-ready]]
//                  [--edit-mail SAMPLE_DIR --saved-header FILE --saved-html FILE
//                   [--shot-before FILE.png] [--shot-after FILE.png]
//                   [--shot-colour-menu FILE.png] [--engine N]]
//                  [--print-mail SAMPLE_DIR [--engine N] [--preview [--preview-shot FILE.png]]]
//                  [--settings-sheet SHOT_PREFIX]
// Loads the editor, hands it the host services block and reports what the editor answered, one
// "name value" line each. With --convert-text it then has the editor turn the file's plain text
// into an HTML page (slot 9, asking for the size first as a host does) and writes the page.
// With --edit-window it writes the Engine setting (before entering the editor), makes editor
// windows in its shown window, waits for each editing area (20 s at most), saves a picture of
// the first and closes each through the slots. With --edit-mail it puts the sample mail into a
// mail folder, edits it in an editor window and writes what the slots hand back. With
// --print-mail it shows the sample mail in body-only mode and prints it with the host's header
// lines and attachment list to the test printer (the editor library must be the test copy with
// its print entry, out/<flavour>/fixtures/seam), reporting the printed PDF's path; with
// --preview it goes through the print preview instead (tools/testhost/PreviewJob.h). With
// --settings-sheet it opens the settings sheet (slot 18), pictures each page as
// SHOT_PREFIX-N.png, types a number of lines on the general page, presses OK and prints the
// value read back from the registry.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

#include "platform/ScopedWin.h"
#include "testhost/EditWindowJob.h"
#include "testhost/MailJob.h"
#include "testhost/MessageBoxWatcher.h"
#include "testhost/PrintMailJob.h"
#include "testhost/SettingsSheetJob.h"
#include "testhost/TestHost.h"

namespace {

struct Arguments {
    std::wstring editorDir;
    int english = -1;  // -1: the language notice is not sent
    TestHostOptions options;
    std::wstring convertText;
    std::wstring htmlOut;
    int charset = 0;
    bool editWindow = false;
    EditWindowOptions window;
    bool editMail = false;
    MailJobOptions mail;
    bool printMail = false;
    PrintJobOptions print;
    bool settingsSheet = false;
    SettingsSheetOptions sheet;
    bool ok = true;
};

Arguments Parse(int argc, wchar_t** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == L"--editor-dir" && hasValue) {
            a.editorDir = argv[++i];
        } else if (arg == L"--english" && hasValue) {
            a.english = _wtoi(argv[++i]);
        } else if (arg == L"--host-version" && hasValue) {
            a.options.hostVersion = _wtoi(argv[++i]);
        } else if (arg == L"--convert-text" && hasValue) {
            a.convertText = argv[++i];
        } else if (arg == L"--html-out" && hasValue) {
            a.htmlOut = argv[++i];
        } else if (arg == L"--charset" && hasValue) {
            a.charset = _wtoi(argv[++i]);
        } else if (arg == L"--edit-window") {
            a.editWindow = true;
        } else if (arg == L"--engine" && hasValue) {
            a.window.engine = _wtoi(argv[++i]);
        } else if (arg == L"--screenshot" && hasValue) {
            a.window.screenshot = argv[++i];
        } else if (arg == L"--colour-menu-shot" && hasValue) {
            a.window.colourMenuShot = argv[++i];
        } else if (arg == L"--windows" && hasValue) {
            a.window.windows = _wtoi(argv[++i]);
        } else if (arg == L"--no-ready") {
            a.window.requireReady = false;
        } else if (arg == L"--macro-executing") {
            TestHost::SetMacroExecuting(true);
        } else if (arg == L"--edit-mail" && hasValue) {
            a.editMail = true;
            a.mail.sampleDir = argv[++i];
            if (!a.mail.sampleDir.empty() && a.mail.sampleDir.back() != L'\\')
                a.mail.sampleDir += L'\\';
        } else if (arg == L"--saved-header" && hasValue) {
            a.mail.savedHeader = argv[++i];
        } else if (arg == L"--saved-html" && hasValue) {
            a.mail.savedHtml = argv[++i];
        } else if (arg == L"--shot-before" && hasValue) {
            a.mail.shotBefore = argv[++i];
        } else if (arg == L"--shot-after" && hasValue) {
            a.mail.shotAfter = argv[++i];
        } else if (arg == L"--shot-colour-menu" && hasValue) {
            a.mail.colourMenuShot = argv[++i];
        } else if (arg == L"--print-mail" && hasValue) {
            a.printMail = true;
            a.print.sampleDir = argv[++i];
            if (!a.print.sampleDir.empty() && a.print.sampleDir.back() != L'\\')
                a.print.sampleDir += L'\\';
        } else if (arg == L"--settings-sheet" && hasValue) {
            a.settingsSheet = true;
            a.sheet.shotPrefix = argv[++i];
        } else if (arg == L"--preview") {
            a.print.preview = true;
        } else if (arg == L"--preview-shot" && hasValue) {
            a.print.previewShot = argv[++i];
        } else if (arg == L"--no-optional") {
            a.options.optionalServices = false;
        } else {
            fwprintf(stderr, L"unknown argument: %ls\n", arg.c_str());
            a.ok = false;
        }
    }
    if (a.convertText.empty() != a.htmlOut.empty()) {
        fwprintf(stderr, L"--convert-text and --html-out go together\n");
        a.ok = false;
    }
    return a;
}

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFF0) return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
           read == bytes.size();
}

bool WriteWholeFile(const std::wstring& path, const char* data, int count) {
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), data, static_cast<DWORD>(count), &written, nullptr) &&
           written == static_cast<DWORD>(count);
}

// The host's two calls: one to learn the size, one with a buffer that holds the page.
int ConvertFile(const PmEditorFunctionTable* table, const Arguments& args) {
    std::string text;
    if (!ReadWholeFile(args.convertText, text)) {
        printf("convert_error read %lu\n", GetLastError());
        return 4;
    }
    int length = table->ConvertTextToHtmlPage(text.c_str(), nullptr, 0, args.charset);
    std::string html(static_cast<size_t>(length) + 1, '\0');
    if (length == 0 || table->ConvertTextToHtmlPage(text.c_str(), html.data(), length + 1,
                                                    args.charset) != length) {
        printf("convert_error length %d\n", length);
        return 5;
    }
    if (!WriteWholeFile(args.htmlOut, html.data(), length)) {
        printf("convert_error write %lu\n", GetLastError());
        return 6;
    }
    printf("html_length %d\n", length);
    printf("html_out %s\n", Utf8(args.htmlOut).c_str());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Arguments args = Parse(argc, argv);
    if (!args.ok) return 2;

    // Boxes the editor shows are read and answered as a user would, then reported.
    MessageBoxWatcher boxes;
    if (args.window.engine >= 0 && !WriteEngineSetting(args.window.engine)) {
        printf("edit_window_error engine setting\n");
        return 11;
    }
    TestHost host(args.options);
    if (!host.LoadEditor(args.editorDir)) {
        printf("load_error %lu\n", GetLastError());
        return 1;
    }
    printf("editor_loaded 1\n");
    if (args.english >= 0) {
        INT_PTR notice = host.NotifyPellimorInfo(static_cast<uint32_t>(args.english));
        printf("notify_result %s\n", notice ? "title" : "0");
        if (notice) printf("notify_title %ls\n", reinterpret_cast<const wchar_t*>(notice));
    }
    const PmEditorFunctionTable* table = host.Entry();
    for (const SeenMessageBox& box : boxes.Seen()) {
        printf("message_box %s\n", Utf8(box.text).c_str());
        printf("message_caption %s\n", Utf8(box.caption).c_str());
    }
    if (!table) {
        printf("table null\n");
        return 3;
    }
    printf("export_version %d\n", host.ExportedVersion());
    printf("slot_version %d\n", table->GetHtmlEditorVersion());
    printf("slot_build %d\n", table->GetHtmlEditorBuild());
    printf("table_size %u\n", table->size);
    printf("table_version %u\n", table->version);
    int used = 0;
    void* const* slots = reinterpret_cast<void* const*>(&table->GetHtmlEditorVersion);
    for (int i = 0; i < PM_EDITOR_SLOT_COUNT; ++i) used += slots[i] != nullptr;
    printf("slots_used %d\n", used);
    int result = args.convertText.empty() ? 0 : ConvertFile(table, args);
    // Runs a job and prints the boxes the editor showed meanwhile.
    auto withBoxes = [&](auto job) {
        const size_t before = boxes.Seen().size();
        const int jobResult = job();
        const std::vector<SeenMessageBox> seen = boxes.Seen();
        for (size_t i = before; i < seen.size(); ++i)
            printf("message_box %s\n", Utf8(seen[i].text).c_str());
        return jobResult;
    };
    if (result == 0 && args.editWindow)
        result = withBoxes([&] { return RunEditWindow(table, host.ParentWindow(), args.window); });
    if (result == 0 && args.editMail)
        result = withBoxes([&] { return RunMailJob(table, host.ParentWindow(), args.mail); });
    if (result == 0 && args.printMail) {
        result = RunPrintJob(table, host.ParentWindow(), host.EditorModule(), args.print);
    }
    if (result == 0 && args.settingsSheet)
        result = withBoxes([&] { return RunSettingsSheet(table, host.ParentWindow(), args.sheet); });
    fflush(stdout);
    return result;
}
