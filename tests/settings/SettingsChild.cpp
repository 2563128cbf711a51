/*
 * Does the work of the settings tests' second process. PrepareSettingsProcess sets the code page
 * flag, the editor's resources and the registry binding. RunLoadSettingsChild then clears and
 * loads the settings record and prints it as one line. RunEnterEditorChild loads the editor and
 * prints its slots and the registry library's counters. RecordText writes each field as lowercase
 * hex closed by a dot, so two records compare as plain strings.
 */
#include "SettingsChild.h"

#include <stdio.h>
#include <string.h>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "process/RegistryBinding.h"
#include "process/SystemInfo.h"
#include "testhost/HostFiles.h"
#include "testhost/TestHost.h"

void PrepareSettingsProcess(const std::wstring& folder) {
    ProcessState& p = Process();
    p.nonJapaneseSystem = IsNonJapaneseSystem(GetACP(), GetOEMCP());
    // Static, so the library is mapped once per process and later calls reuse the handle; as a
    // data file its resources are readable but none of its code runs.
    static HMODULE resources = LoadLibraryExW((ProgramFolder() + L"PmHtmlEdit.dll").c_str(),
                                              nullptr, LOAD_LIBRARY_AS_DATAFILE);
    p.resourceModule = resources;
    // Binding takes the bridge's registry calls as they stand, which at entry is before the
    // switch.
    Bridge() = AnsiBridgeAnsiTargets();
    BindRegistryLibraryFrom(folder.empty() ? ProgramFolder().c_str() : folder.c_str());
    // Only a non-Japanese system gets the wide forms; on a Japanese one the table stays at the
    // ANSI targets.
    if (p.nonJapaneseSystem) SwitchAnsiBridgeToWide();
}

namespace {

// Two lowercase digits per byte, high half first, then a dot: bytes 0x1A 0x05 give "1a05.", and
// zero bytes give just ".".
void AppendHex(std::string& out, const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    out += '.';
}

// Stops at the first zero or at size, so a text that fills its array without a zero still gives
// all size bytes.
void AppendText(std::string& out, const char* text, size_t size) {
    AppendHex(out, text, strnlen(text, size));
}

}  // namespace

std::string RecordText(const EditorSettings& s) {
    std::string out;
    AppendText(out, s.styleSheet, sizeof s.styleSheet);
    for (int i = 0; i < kColourCount; ++i) {
        AppendText(out, s.colourNames[i], kColourNameSize);
        AppendHex(out, &s.colours[i], 4);
        AppendText(out, s.backgroundNames[i], kColourNameSize);
        AppendHex(out, &s.backgrounds[i], 4);
    }
    // Copied into one uint32_t array so each field takes four bytes whatever its own type.
    const uint32_t values[] = {s.multiLineHeader, s.inlineViewable, s.sentViewable,
                               s.reuseWindow,     s.toolbarBig,     s.slowDetectedNotIE11,
                               s.detail,          s.multLineCount,  s.returnConv,
                               s.autoUrlDetect,   s.useFontList,    s.engine};
    AppendHex(out, values, sizeof values);
    AppendHex(out, s.keyAssign, sizeof s.keyAssign);
    size_t listEnd = 0;
    // Steps over each name and its zero until an empty name or the array's end: "ab\0c\0\0" gives
    // 3, then 5, then stops, so inner zeros are kept and the final empty name is not.
    while (listEnd + 1 < sizeof s.fontList && s.fontList[listEnd] != 0) {
        listEnd += strnlen(s.fontList + listEnd, sizeof s.fontList - listEnd) + 1;
    }
    AppendHex(out, s.fontList, listEnd);
    return out;
}

void DeleteEditorKey() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kEditorKeyPath);
    RegDeleteKeyA(HKEY_CURRENT_USER, kEditorKeyPath);
}

std::wstring RegistryLibraryFolder() { return ProgramFolder() + L"fixtures\\ovregini\\"; }

int RunLoadSettingsChild() {
    PrepareSettingsProcess();
    memset(&Settings(), 0, sizeof(EditorSettings));
    LoadSettings();
    printf("record %s\n", RecordText(Settings()).c_str());
    return 0;
}

int RunEnterEditorChild(const wchar_t* editorFolder) {
    TestHost host;
    if (!host.LoadEditor(editorFolder)) return 1;
    const PmEditorFunctionTable* table = host.Entry();
    if (!table) return 2;
    printf("inline_viewable %d\n", table->GetInlineViewable());
    printf("sent_viewable %d\n", table->GetSentViewable());
    printf("reuse_window %d\n", table->GetReuseWindow());
    HMODULE library = GetModuleHandleW(L"OvRegIni.dll");
    printf("library_loaded %d\n", library ? 1 : 0);
    if (library) {
        using CountFn = LONG(WINAPI*)(int);
        using IniFn = LPCSTR(WINAPI*)(void);
        auto count = reinterpret_cast<CountFn>(GetProcAddress(library, "OvRegTestCallCount"));
        auto ini = reinterpret_cast<IniFn>(GetProcAddress(library, "OvRegTestIniFile"));
        const char* names[] = {"open",         "create",     "close", "query",   "set",
                               "delete_value", "delete_key", "enum",  "set_ini", "copyright"};
        for (int i = 0; i < 10; ++i) printf("calls_%s %ld\n", names[i], count(i));
        printf("ini_file %s\n", ini());
    }
    // Flushed so the parent gets every line before the process exits.
    fflush(stdout);
    return 0;
}
