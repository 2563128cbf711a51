// PmTestHost: plays the mail client for the editor library.
//   PmTestHost.exe [--editor-dir DIR] [--english 0|1] [--host-version N] [--no-optional]
// Loads the editor, hands it the host services block and reports what the editor answered, one
// "name value" line each.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

#include "testhost/MessageBoxWatcher.h"
#include "testhost/TestHost.h"

namespace {

struct Arguments {
    std::wstring editorDir;
    int english = -1;  // -1: the language notice is not sent
    TestHostOptions options;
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
        } else if (arg == L"--no-optional") {
            a.options.optionalServices = false;
        } else {
            fwprintf(stderr, L"unknown argument: %ls\n", arg.c_str());
            a.ok = false;
        }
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Arguments args = Parse(argc, argv);
    if (!args.ok) return 2;

    // Boxes the editor shows are read and answered as a user would, then reported.
    MessageBoxWatcher boxes;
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
    fflush(stdout);
    return 0;
}
