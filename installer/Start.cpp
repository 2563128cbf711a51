// Start-up: the command line, the setting file, the language, the hosts
// and the question, then the wizard or the uninstall.
#include <windows.h>

#include <string.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

constexpr LANGID kJapanese = 1041;
constexpr int kSidMax = 199;

// The command line after the program name, in the 8-bit form.
std::string Arguments() {
    // The program name is skipped, quoted or not, and then the blanks after it: "C:\a b\Setup.exe"
    // /R in quotes gives "/R"; a quote that never closes leaves nothing.
    std::string line = Text(GetCommandLineW());
    size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        i = close == std::string::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(i);
}

// "/sid:", the mode letters and the "x" path.
void ParseCommandLine(InstallerState& s) {
    std::string args = Arguments();
    size_t i = 0;
    // The prefix is compared without regard to case, so "/SID:" also works; the SID runs to the
    // next space and is cut to 199 characters.
    if (args.size() >= 5 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, args.c_str(), 5,
                                           "/sid:", 5) == CSTR_EQUAL) {
        i = 5;
        size_t end = args.find(' ', i);
        if (end == std::string::npos) end = args.size();
        std::string sid = args.substr(i, end - i).substr(0, kSidMax);
        HKEY key = nullptr;
        // The user's hive is opened under HKEY_USERS; when that fails, userRoot stays as it was
        // and Finish closes nothing.
        if (RegOpenKeyExA(HKEY_USERS, sid.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            s.userRoot = key;
            s.userRootOpened = true;
        }
        i = end;
        while (i < args.size() && args[i] == ' ') ++i;
    }
    std::string rest = args.substr(i);
    if (rest.empty()) {
        s.mode = RunMode::kInstallAsking;
        return;
    }
    // An optional slash comes first, then the mode letter. "R" or "r" asks to uninstall. A
    // lowercase "x" needs at least two more characters: "x C:\Temp\Setup.exe" puts
    // "C:\Temp\Setup.exe" in ownPath. Any other text installs without asking.
    size_t p = rest[0] == '/' ? 1 : 0;
    if (p < rest.size() && (rest[p] == 'R' || rest[p] == 'r')) {
        s.mode = RunMode::kUninstallAsk;
    } else if (p < rest.size() && rest[p] == 'x' && p + 2 < rest.size()) {
        s.mode = RunMode::kUninstallRun;
        CopyTextBounded(s.ownPath, rest.c_str() + p + 2, sizeof s.ownPath);
    } else {
        s.mode = RunMode::kInstall;
    }
}

// Folder, file name and setting file from the own path (or the "x" path).
bool PlaceSettingFile(InstallerState& s) {
    // In the "x" mode ownPath already holds the path given on the command line; otherwise it
    // becomes this program's own path.
    if (s.mode != RunMode::kUninstallRun) {
        wchar_t own[MAX_PATH * 2] = {};
        GetModuleFileNameW(nullptr, own, MAX_PATH * 2);
        WideToTextBounded(s.ownPath, own, sizeof s.ownPath);
    }
    const char* slash = FindLastBackslash(s.ownPath);
    if (!slash) return false;
    // The folder keeps its trailing backslash, and it is refused rather than cut when it would not
    // fit.
    size_t folderLength = static_cast<size_t>(slash - s.ownPath) + 1;
    if (folderLength >= sizeof s.folder) return false;
    memcpy(s.folder, s.ownPath, folderLength);
    s.folder[folderLength] = 0;
    CopyTextBounded(s.fileName, slash + 1, sizeof s.fileName);
    size_t length = strlen(s.ownPath);
    if (length < 3 || length >= sizeof s.settingFile) return false;
    // The setting file is the path with its last three characters replaced by "INF":
    // "C:\Setup\Inst.exe" gives "C:\Setup\Inst.INF". This writes length + 1 bytes, which the size
    // check allows.
    memcpy(s.settingFile, s.ownPath, length - 3);
    memcpy(s.settingFile + length - 3, "INF", 4);
    return true;
}

bool IsWow64() {
    BOOL wow = FALSE;
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // The function is looked up at run time, so the program still loads where kernel32 lacks it;
    // the answer is then false.
    auto fn = reinterpret_cast<IsWow64Fn>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process"));
    return fn && fn(GetCurrentProcess(), &wow) && wow;
}

int Finish(int code) {
    InstallerState& s = Installer();
    // The user hive is closed at most once, whichever exit path reached here, and the exit code is
    // passed through.
    if (s.userRootOpened) RegCloseKey(s.userRoot);
    s.userRootOpened = false;
    return code;
}

}  // namespace

int RunInstaller() {
    InstallerState& s = Installer();
    DWORD version = GetVersion();
    // The high bit of GetVersion is clear on NT. windowsVersion packs major and minor as 0xMMmm,
    // so 6.1 gives 0x601 and 10.0 gives 0xA00.
    s.isNt = (version & 0x80000000u) == 0;
    s.windowsVersion = (LOBYTE(LOWORD(version)) << 8) | HIBYTE(LOWORD(version));
    // The bridge is switched before any bridged call, since ReadSetting uses the bridge outside
    // NT.
    if (GetACP() != 932 || GetOEMCP() != 932) SwitchInstallerBridgeToWide();

    ParseCommandLine(s);
    bool placed = PlaceSettingFile(s);
    if (placed) {
        ReadSetting("Title", s.title, sizeof s.title);
        ReadSetting("TitleEnglish", s.titleEnglish, sizeof s.titleEnglish);
        ReadSetting("Folder", s.folderValue, sizeof s.folderValue);
    }
    // English is used only when the setting file gives an English title, the packed version is
    // 0xA00 or more, and the UI language is not Japanese.
    s.english = s.titleEnglish[0] != 0 && s.windowsVersion >= 0xA00 &&
                GetUserDefaultUILanguage() != kJapanese;
    Trace(Format("language %s windows %x ui %u", s.english ? "english" : "japanese",
                 s.windowsVersion, static_cast<unsigned>(GetUserDefaultUILanguage())));
    Trace(Format("bridge %s", InstallerBridgeIsWide() ? "wide" : "ansi"));
    if (!placed || !s.title[0] || !s.folderValue[0]) {
        InstallerBox(nullptr,
                     Say(L"設定ファイルが壊れているか、または見つかりません。",
                         L"The setting file is broken or not found."),
                     nullptr, MB_ICONERROR);
        return Finish(1);
    }
    // The "R" mode needs only the setting file, so it starts before any host is searched.
    if (s.mode == RunMode::kUninstallAsk) return Finish(AskAndStartUninstall());

    s.selected[kFlavour32] = FindHost(kFlavour32);
    // The 64-bit host is searched for only on 0x501 or later, and only inside WOW64.
    if (s.windowsVersion >= 0x501 && IsWow64()) s.selected[kFlavour64] = FindHost(kFlavour64);
    Trace(Format("host32 %s", s.hostFolder[kFlavour32]));
    Trace(Format("host64 %s", s.hostFolder[kFlavour64]));

    // Entries are numbered from 1 and counted up to the first empty one, so a gap ends the count
    // there.
    s.entryCount = 0;
    while (!ReadEntry(s.entryCount + 1).empty()) ++s.entryCount;
    Trace(Format("entries %d", s.entryCount));

    // The "x" mode starts only after the entry count, which RunUninstall uses to walk the list.
    if (s.mode == RunMode::kUninstallRun) return Finish(RunUninstall());

    if (s.mode == RunMode::kInstallAsking) {
        char question[kValueSize];
        ReadSetting(s.english ? "MsgEnglish" : "Msg", question, sizeof question);
        // Without a question text no box is shown; any answer but Yes ends with exit code 2.
        if (question[0] &&
            InstallerBox(nullptr, question,
                         Say(L"インストールの確認", L"Confirm installation").c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_SETFOREGROUND) !=
                IDYES) {
            return Finish(2);
        }
    }

    for (int f = kFlavour32; f < kFlavourCount; ++f) {
        if (s.selected[f] && !CheckHostVersion(static_cast<Flavour>(f))) s.selected[f] = false;
    }
    if (!s.selected[kFlavour32] && !s.selected[kFlavour64]) {
        // This box is skipped when versionFailed is set.
        if (!s.versionFailed) {
            InstallerBox(
                nullptr,
                Say(L"Orvaneメールがインストールされてないか、またはインストール場所が特定出来"
                    L"ませんでした。32bit版のOrvaneメールも64bit版のOrvaneメールもどちらもインス"
                    L"トールが確認できませんでした。",
                    L"OrvaneMail is not installed or the installation location cannot be "
                    L"specified. Both 32bit and 64bit version of OrvaneMail not detected."),
                Caption(), MB_ICONERROR);
        }
        return Finish(3);
    }
    WIDETEXT folder(s.folder);
    // The wizard runs with the installer's folder as the current directory; the exit code is 4
    // when error was set.
    SetCurrentDirectoryW(folder);
    ShowWizard();
    return Finish(s.error ? 4 : 0);
}
