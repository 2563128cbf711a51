// PmPackageDemo: installs the package into a fake host tree, as the main job shows it.
//   PmPackageDemo.exe PACKAGE_FOLDER PELLIMOR_EXE [TESTHOST_32 TESTHOST_64]
// Run it in a scratch Wine prefix (tests/installer/run-in-scratch-prefix): it makes a 64-bit
// machine's host, OrvaneMail 5.5.0 in both program folders with its uninstall keys in both
// registry views and its configuration key, runs PACKAGE_FOLDER\PmHtmlViewInst.exe, goes through
// the wizard as a user would (Next, then Finish, every message answered with OK), and prints
// what the installer reported and what the host folders and the configuration now hold. Given
// the test host of each flavour, it then has each load the editor library from the host folder
// it was installed into and prints what the library answered.
#include <windows.h>

#include <prsht.h>
#include <shlobj.h>
#include <stdio.h>

#include <string>

#include "InstallerDriver.h"

namespace {

const wchar_t* const kFolders[2] = {L"C:\\Program Files (x86)\\Orvane\\",
                                    L"C:\\Program Files\\Orvane\\"};
const REGSAM kViews[2] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

bool MakeHost(const std::wstring& pellimor) {
    for (int f = 0; f < 2; ++f) {
        std::wstring folder = kFolders[f];
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (!CopyFileW(pellimor.c_str(), (folder + L"Pellimor.exe").c_str(), FALSE)) return false;
        std::wstring command = L"\"" + folder + L"Pellimor.exe\" /uninstall";
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellimor", 0,
                            nullptr, 0, KEY_ALL_ACCESS | kViews[f], nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        RegSetValueExW(key, L"UninstallString", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\Config", 0, nullptr,
                            0, KEY_ALL_ACCESS | kViews[f], nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
    }
    return true;
}

void ListFolder(const std::wstring& folder, const std::wstring& below) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + below + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFolder(folder, below + name + L"\\");
        } else {
            printf("  %10lu  %s\n", found.nFileSizeLow, Utf8(folder + below + name).c_str());
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The test host loads the editor library installed in folder; false when it did not load.
bool LoadInstalled(const std::wstring& testHost, const std::wstring& folder, const char* name) {
    ChildRun host;
    // The folder's trailing backslash is doubled so that it does not escape the closing quote.
    if (!host.Start(testHost, L"--editor-dir \"" + folder + L"\\\"") || !host.Wait(120000)) {
        printf("The %s test host did not run\n", name);
        return false;
    }
    printf("The %s test host loads %sPmHtmlEdit.dll:", name, Utf8(folder).c_str());
    bool loaded = false;
    for (const char* key : {"editor_loaded ", "export_version ", "table_size ", "slots_used "}) {
        for (const std::string& line : host.Lines(key)) {
            printf(" %s", line.c_str());
            loaded = loaded || line == "editor_loaded 1";
        }
    }
    printf("\n");
    return loaded;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 5) {
        fprintf(stderr,
                "usage: PmPackageDemo PACKAGE_FOLDER PELLIMOR_EXE [TESTHOST_32 TESTHOST_64]\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::wstring package = argv[1];
    if (package.back() != L'\\') package += L'\\';
    if (!MakeHost(argv[2])) {
        fprintf(stderr, "could not make the fake host tree\n");
        return 1;
    }
    printf("Fake host: OrvaneMail 5.5.0 in %s and %s\n", Utf8(kFolders[0]).c_str(),
           Utf8(kFolders[1]).c_str());

    ForeignBoxWatcher boxes;
    ChildRun run;
    if (!run.Start(package + L"PmHtmlViewInst.exe", L"/install", package)) {
        fprintf(stderr, "could not start the installer\n");
        return 1;
    }
    HWND wizard = FindWizard(run.ProcessId(), 30000);
    if (!wizard) {
        fprintf(stderr, "no wizard\n%s", run.Output().c_str());
        return 1;
    }
    HWND first = nullptr;
    WaitUntil([&] { return (first = CurrentPage(wizard)) != nullptr; }, 10000);
    // The page sets the wizard's title last when it starts.
    WaitUntil([&] { return WindowString(wizard).find(L"Orvane") != std::wstring::npos; }, 10000);
    printf("Wizard: %s\n", Utf8(WindowString(wizard)).c_str());
    printf("  [%s] %s\n", IsDlgButtonChecked(first, 1022) ? "x" : " ",
           Utf8(ItemString(first, 1022)).c_str());
    printf("  [%s] %s\n", IsDlgButtonChecked(first, 1023) ? "x" : " ",
           Utf8(ItemString(first, 1023)).c_str());
    PressWizardButton(wizard, PSBTN_NEXT);
    if (!WaitUntil([&] { return CurrentPage(wizard) != first && FinishEnabled(wizard); }, 60000)) {
        fprintf(stderr, "the copy did not finish\n");
        return 1;
    }
    printf("  %s\n", Utf8(ItemString(CurrentPage(wizard), 1008)).c_str());
    PressWizardButton(wizard, PSBTN_FINISH);
    run.Wait(60000);

    printf("The installer reported:\n");
    for (const std::string& line : run.Lines("")) {
        if (line.rfind("copied ", 0) == 0 || line.rfind("created-folder ", 0) == 0 ||
            line.rfind("optional-missing ", 0) == 0 || line.rfind("editor-on", 0) == 0 ||
            line.rfind("box ", 0) == 0 || line.rfind("result ", 0) == 0)
            printf("  %s\n", line.c_str());
    }
    printf("Installed files in the host folders:\n");
    for (const wchar_t* folder : kFolders) ListFolder(folder, L"");
    for (int f = 0; f < 2; ++f) {
        HKEY key = nullptr;
        DWORD value = 0, size = sizeof value;
        bool read = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\Config", 0,
                                  KEY_READ | kViews[f], &key) == ERROR_SUCCESS &&
                    RegQueryValueExW(key, L"HtmlEditor", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        printf("HtmlEditor (%s registry view): %s\n", f ? "64-bit" : "32-bit",
               read ? std::to_string(value).c_str() : "not set");
    }
    printf("Installer exit code: %d\n", run.ExitCode());
    if (run.ExitCode() != 0) return run.ExitCode();
    if (argc == 5) {
        bool loaded32 = LoadInstalled(argv[3], kFolders[0], "32-bit");
        bool loaded64 = LoadInstalled(argv[4], kFolders[1], "64-bit");
        if (!loaded32 || !loaded64) return 1;
    }
    return 0;
}
