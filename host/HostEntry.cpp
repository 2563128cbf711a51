// The library's three exports: the host's language notice, the entry that hands out the editor
// function table, and the version number.
#include <windows.h>

#include <string.h>

#include "PmHtmlEditApi.h"
#include "process/AnsiBridge.h"
#include "host/EditorTable.h"
#include "process/ProcessState.h"
#include "process/RegistryBinding.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "platform/Barrier.h"
#include "platform/ScopedWin.h"
#include "settings/SettingsSheet.h"

namespace {

constexpr wchar_t kJapaneseTitle[] = L"HTMLメール編集アドイン";
constexpr wchar_t kEnglishTitle[] = L"HTML mail Editor Addin";
constexpr wchar_t kEnglishModuleName[] = L"PmHtmlEditEngSub.dll";
constexpr int kMinimumHostVersion = 550;  // host 5.50

// The English resource module sits beside the library; it is loaded as data, none of its code
// runs.
HMODULE LoadEnglishResourceModule() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(LibraryInstance(), path, MAX_PATH);
    // A result equal to MAX_PATH means the path was truncated, so a partial path is never edited
    // or loaded.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    wchar_t* slash = wcsrchr(path, L'\\');
    wchar_t* name = slash ? slash + 1 : path;
    // This is the number of wchar_t slots from the start of the file name to the end of the
    // buffer. For example, a name starting at offset 250 leaves 10 slots, fewer than the 21 needed
    // for the 20-character module name and its terminator.
    const size_t room = MAX_PATH - static_cast<size_t>(name - path);
    if (wcslen(kEnglishModuleName) + 1 > room) return nullptr;  // would not fit: no module
    wcscpy(name, kEnglishModuleName);
    return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

void ShowHostTooOldMessage() {
    const wchar_t* text =
        Process().englishTexts
            ? L"The OrvaneMail version is too old for HTML mail Editor addin. (Version 5.50 or "
              L"later is needed.)"
            : L"Orvaneメールのバージョンが古いのでHTMメールエディタは使えません。（Orvaneメール"
              L"のV5.50以上でないとダメです）";
    // With a null caption, MessageBoxW shows its default "Error" title.
    MessageBoxW(GetActiveWindow(), text, nullptr, MB_OK | MB_ICONERROR);
}

}  // namespace

extern "C" {

// Returns 0 when Japanese texts are kept, including when the English module fails to load.
// Otherwise it returns the English title pointer cast to INT_PTR.
INT_PTR PMCALL NotifyPellimorInfo(const PmHostLanguageInfo* info) {
    return barrier::Run("NotifyPellimorInfo", INT_PTR{}, [&]() -> INT_PTR {
        ProcessState& p = Process();
        p.applicationTitle = kJapaneseTitle;
        p.moduleInstance = ThisModule();
        p.resourceModule = p.moduleInstance;
        // A null record is treated the same as a Japanese host.
        p.englishTexts = (info != nullptr && info->english != 0) ? 1 : 0;
        if (!p.englishTexts) return 0;

        HMODULE english = LoadEnglishResourceModule();
        // If the English module cannot be loaded, everything falls back to Japanese, so the texts
        // and the resources never come from different languages.
        if (!english) {
            p.englishTexts = 0;
            return 0;
        }
        p.resourceModule = english;
        p.applicationTitle = kEnglishTitle;
        return reinterpret_cast<INT_PTR>(p.applicationTitle);
    });
}

const PmEditorFunctionTable* PMCALL HtmlEditorEntry(const PmHostServices* services) {
    return barrier::Run(
        "HtmlEditorEntry", static_cast<const PmEditorFunctionTable*>(nullptr),
        [&]() -> const PmEditorFunctionTable* {
            ProcessState& p = Process();
            LibraryInstance();  // records the module instance when the loader has not

            {
                ScopedScreenDC screen;
                // If no screen DC can be obtained, 96 is used.
                p.screenDpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
            }

            BindRegistryLibrary();

            // Only English texts with a loaded module keep a separate resource module; every other
            // case, including a NotifyPellimorInfo that never ran, uses this library's own module.
            p.resourceModule =
                p.englishTexts && p.resourceModule ? p.resourceModule : p.moduleInstance;

            const WindowsVersionFlags version = WindowsVersionFromGetVersion(GetVersion());
            p.vista = version.vista;
            p.windows7 = version.windows7;
            p.windows10 = version.windows10;

            // Decided before any window or dialog exists, since every text call depends on it.
            p.nonJapaneseSystem = IsNonJapaneseSystem(GetACP(), GetOEMCP());
            if (p.nonJapaneseSystem) SwitchAnsiBridgeToWide();

            // The emulation value is consulted only when the Vista flag is set; 11000 or more
            // turns on ie11Emulation.
            if (p.vista && ReadEmulationValueWithFallback() >= 11000) p.ie11Emulation = 1;

            LoadSettings();

            // A null services pointer leaves the stored block unchanged; otherwise the host's
            // block is copied into process state.
            if (services) memcpy(&p.services, services, sizeof p.services);
            // This points at the callbacks block stored right behind the function table.
            p.engineCallbacks = &EditorFunctionTables().engineCallbacks;
            p.openSettingsSheet = [](HWND owner) -> int {
                return ShowSettingsSheet(owner, kSheetGeneral);
            };

            auto hostVersion = HostService<PmFnGetHostVersion>(PmSvcGetHostVersion);
            const int hostVersionNumber = hostVersion ? hostVersion() : 0;
            // The table is handed out only after every field above is filled in. A host without
            // the version service counts as version 0 and gets the message and a null table.
            if (hostVersionNumber >= kMinimumHostVersion) return &EditorFunctionTables().table;
            ShowHostTooOldMessage();
            return nullptr;
        });
}

int PMCALL GetHtmlEditorVersion() {
    return barrier::Run("GetHtmlEditorVersion", int{},
                        [&]() -> int { return EditorVersionNumber(); });
}

}  // extern "C"
