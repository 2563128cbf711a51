// A fake host machine in the test's scratch Wine prefix: the host's program folders with a
// stand-in Pellimor.exe, its uninstall keys in the right registry views, its configuration key,
// and a package folder holding the installer, a setting file and the files it lists.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InstallerDriver.h"

constexpr DWORD kNoValue = 0xFFFFFFFF;

struct HostSetup {
    int version32 = 550;  // 0: no 32-bit host
    int version64 = 550;  // 0: no 64-bit host (always none on a 32-bit machine)
    bool config = true;   // the host's configuration key exists
    DWORD htmlEditor = kNoValue;
};

// What the wizard showed and did.
struct WizardOutcome {
    bool wizardShown = false;
    bool check32 = false, enabled32 = false, check64 = false, enabled64 = false;
    std::wstring label32, label64, title, copyText;
    bool centred = false;  // the wizard's middle is the screen's, to a pixel
    std::set<std::wstring> buttonsOnChoice, buttonsWhenDone;  // enabled wizard buttons
    // The copy page's progress bar once the work is done.
    int progressMax = -1, progressPos = -1;
    bool progressShown = true;
    bool finished = false;
    int exitCode = -1;
    std::vector<ForeignBox> boxes;
    std::string output;
    std::vector<std::string> Lines(const std::string& prefix) const;
    std::vector<std::wstring> BoxTexts() const;
};

struct WizardOptions {
    std::wstring arguments = L"go";     // anything but empty: no question
    bool untickAll = false;             // untick both boxes before Next (then cancel)
    std::wstring shotPrefix;            // when set: pictures of both pages
    ForeignBoxWatcher::Answerer answer; // how boxes are answered (default OK)
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static bool Is64BitMachine();
    static bool JapaneseUi();
    // The text in the language the installer speaks when the setting file has an English title.
    static std::wstring L(const wchar_t* japanese, const wchar_t* english) {
        return JapaneseUi() ? japanese : english;
    }
    static std::wstring Host32();  // with a trailing backslash
    static std::wstring Host64();
    static std::wstring PackageFolder();
    static std::wstring BuiltFile(const std::wstring& name);  // beside the test program

    void BuildHost(const HostSetup& setup);
    // The setting file: "Title", "TitleEnglish", "Folder" and the list unless overridden.
    void WriteSettingFile(const std::vector<std::pair<std::wstring, std::wstring>>& values,
                          bool withTitles = true);
    void PutPackageFile(const std::wstring& relative, const std::string& content);
    void CopyIntoPackage(const std::wstring& relative, const std::wstring& from);
    WizardOutcome RunWizard(const WizardOptions& options = {});

    static DWORD ReadHtmlEditor(REGSAM view, HKEY root = HKEY_CURRENT_USER);
    static std::string ReadFileBytes(const std::wstring& path);
    static bool Exists(const std::wstring& path);
    static void WriteFileBytes(const std::wstring& path, const std::string& content);
    static void SaveShot(HWND wizard, const std::wstring& name);
};
