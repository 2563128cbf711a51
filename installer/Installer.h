// PmHtmlViewInst: the installer's state and the operations its files share.
//
// Every text is kept in the editor's 8-bit form (extended Shift_JIS) and converted to
// UTF-16 only at Windows calls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum Flavour { kFlavour32 = 0, kFlavour64 = 1, kFlavourCount = 2 };

enum class RunMode {
    kInstallAsking,  // empty command line: the setting file's question is asked
    kInstall,        // anything else: installation without the question
    kUninstallAsk,   // "R": asks, copies itself to the temporary folder and starts that copy
    kUninstallRun,   // "x": the copy that removes what the list installed
};

// Bounds of the setting file's values, in bytes with the zero.
constexpr int kShortValueSize = 100;  // "Title", "TitleEnglish", "Folder"
constexpr int kValueSize = 260;       // every other key
constexpr int kPathSize = 1040;       // paths in the 8-bit form (escapes take 4 bytes a unit)

struct InstallerState {
    bool isNt = true;
    unsigned windowsVersion = 0;  // major * 256 + minor
    RunMode mode = RunMode::kInstallAsking;
    char ownPath[kPathSize] = {};      // the path the installer was started from
    char folder[kPathSize] = {};       // the installer's folder, with a trailing backslash
    char fileName[kPathSize] = {};     // the installer's file name
    char settingFile[kPathSize] = {};  // folder + file name with "INF" for its last three bytes
    char title[kShortValueSize] = {};
    char titleEnglish[kShortValueSize] = {};
    char folderValue[kShortValueSize] = {};
    bool english = false;
    char hostFolder[kFlavourCount][kPathSize] = {};  // with a trailing backslash, empty: not found
    bool selected[kFlavourCount] = {};
    bool versionFailed = false;
    HKEY userRoot = HKEY_CURRENT_USER;
    bool userRootOpened = false;
    int entryCount = 0;
    int step = 0;
    bool error = false;
    bool showHelp = false;
};

InstallerState& Installer();

// The caption of the installer's boxes: "TitleEnglish" in English mode, else "Title".
const char* Caption();

// A text in the chosen language, made 8-bit from its two wide forms.
std::string Say(const wchar_t* japanese, const wchar_t* english);
// A wide literal as 8-bit text.
std::string Text(const wchar_t* wide);
// printf into 8-bit text (arguments are 8-bit texts and numbers).
std::string Format(const std::string& format, ...);

// A message box in the 8-bit form: wide on NT, ANSI otherwise.
int InstallerBox(HWND owner, const std::string& text, const char* caption, UINT style);

// A trace line on the standard output, when the installer has one (tests and the main job read
// it); it changes nothing.
void Trace(const std::string& line);

// Reads a value of section "Install" into size bytes, never cutting a character, always with
// its zero.
void ReadSetting(const char* key, char* out, int size);

// One entry of the file list, resolved against the host folders.
struct ListEntry {
    std::string source;          // as listed, "?" kept
    std::string destinationArg;  // the second field as listed
    bool tolerant = false;
    bool deletion = false;       // empty source
    Flavour flavour = kFlavour32;
    enum Base { kHost32, kHost64, kWindows, kSystem } base = kHost32;
    std::string baseFolder;      // with its trailing backslash
    std::string relative;        // the path below baseFolder
    std::string destination;     // baseFolder + relative
};

// Splits the text of entry "n" into its fields and resolves the destination.
ListEntry ParseEntry(const char* text);
// Reads entry n (1-based) of the list; empty when the key is missing or empty.
std::string ReadEntry(int n);

// True when path, taken relative to a base folder, stays inside it: no drive, no leading
// backslash, no ".." (or other all-dots) segment, not empty.
bool StaysInside(const std::string& relative);

// Start-up; returns the process's exit code.
int RunInstaller();
// Host detection and version check.
bool FindHost(Flavour flavour);
unsigned ReadHostVersion(const char* hostFolder);
bool CheckHostVersion(Flavour flavour);
// The wizard.
void ShowWizard();
// One copy step; false when the work is done.
bool RunCopyStep(HWND page);
// Carrying out one entry; false when it failed.
bool CarryOut(const ListEntry& entry, HWND owner);
// The folders of path below its first baseLength bytes, one level at a time.
bool CreateFolders(const std::string& path, size_t baseLength, HWND owner);
// Switching the editor on or off for one flavour; returns the previous value
// (-1 when there was none or the key did not open).
void SwitchEditorOn(Flavour flavour);
bool SwitchEditorOff(Flavour flavour);
// Uninstall: "R" (ask, copy, start the copy) and "x" (remove).
int AskAndStartUninstall();
int RunUninstall();

// Small file helpers over the wide calls.
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
bool FileSize(const std::string& path, DWORD* low);
std::string WindowsFolder();
std::string SystemFolder();
