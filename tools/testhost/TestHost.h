// A stand-in for the mail client: it fills a real host services block, owns a parent window and
// loads the editor library, recording every call the editor makes to it.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "PmHtmlEditApi.h"

struct TestHostOptions {
    int hostVersion = 550;
    bool optionalServices = true;  // the optional services present, or null
    int poolingAllowed = 1;        // QueryHostOption(1)
    int hostFlags = 0;             // QueryHostOption(2)
    HMODULE hostModule = nullptr;  // the module the editor looks exports up in; null: this program
};

struct HostLogLine {
    std::string text;
    int callSite;
};

class TestHost {
public:
    explicit TestHost(const TestHostOptions& options = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The one live host of the process; the services have no context argument.
    static TestHost& Current();

    // Loads PmHtmlEdit.dll from a folder (empty: the folder of this program). False on failure.
    bool LoadEditor(const std::wstring& folder = L"");
    HMODULE EditorModule() const { return editor_; }

    INT_PTR NotifyPellimorInfo(uint32_t english);
    const PmEditorFunctionTable* Entry();
    int ExportedVersion();

    const PmHostServices& Services() const { return services_; }
    PmHostServices& MutableServices() { return services_; }
    TestHostOptions& Options() { return options_; }
    HWND ParentWindow() const { return parent_; }
    const std::wstring& BaseFolder() const { return baseFolder_; }

    std::vector<HostLogLine> LogLines() const;
    void ClearLog();

    // Service implementations record here.
    void RecordLog(const char* text, int callSite);
    int modalDepth = 0;
    int modalCalls = 0;
    std::vector<std::string> statusTexts;
    std::vector<std::string> attached;
    std::vector<std::string> openedUrls;
    std::vector<int> modified;  // the modified service's arguments, in order
    // The file dialog service: what the user picks (empty: cancel), and what the editor asked
    // (titles, and the filters' entries each ended by "|").
    std::string nextOpenFile;
    std::vector<std::string> openDialogTitles;
    std::vector<std::string> openDialogFilters;
    int liveAddressHelpers = 0;
    std::vector<HWND> listCombos;  // the combo boxes handed to the host's combo services
    std::vector<HWND> fontCombos;

    // What the editor sent to the host window and asked of the host.
    std::vector<int> hostCommands;  // WM_COMMAND ids
    int closeRequests = 0;          // WM_CLOSE messages; the window stays (the test ends it)
    // The host's accelerator lookup: the command it answers for a key (none: 0), and the keys
    // it was asked for.
    std::vector<std::pair<int, int>> accelerators;
    std::vector<int> acceleratorKeys;
    std::vector<std::vector<std::wstring>> droppedLists;  // WM_USER+508 file lists
    std::vector<int> addressFocusCalls;                   // the address-focus service's argument
    std::vector<DWORD> macroQueries;                      // ticks of IsOrvaneMacroExecuting calls

    // The host's macro state, read by the editor through the exported IsOrvaneMacroExecuting.
    static void SetMacroExecuting(bool running);
    static bool MacroExecuting();

private:
    void FillServices();

    TestHostOptions options_;
    PmHostServices services_{};
    HMODULE editor_ = nullptr;
    HWND parent_ = nullptr;
    std::wstring baseFolder_;
    mutable CRITICAL_SECTION lock_;
    std::vector<HostLogLine> log_;
};
