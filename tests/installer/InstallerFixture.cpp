/*
 * Gives each installer test a known machine and runs the wizard through once. SetUp clears the
 * host folders, the uninstall and config keys in both registry views and the package folder, then
 * copies the built installer into the package. BuildHost, WriteSettingFile and the package helpers
 * then lay out the case before RunWizard runs. RunWizard starts the installer while a
 * ForeignBoxWatcher answers its message boxes and reads the first page into a WizardOutcome. It
 * then either goes to the copy page and presses Finish, or, with both boxes unticked, presses Next
 * and then Cancel, and on every path it waits for the process to end.
 */
#include "InstallerFixture.h"
#include "../support/OutputLines.h"

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstdlib>

#include "resources/InstallerIds.h"
#include "testhost/WindowShot.h"

namespace {

struct OtherDialogSearch {
    DWORD process;
    HWND wizard;
    bool found;
};

// Stops the enumeration at the first visible dialog-class window of the process that is not the
// wizard.
BOOL CALLBACK FindOtherDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<OtherDialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner == search->process && window != search->wizard && IsWindowVisible(window) &&
        wcscmp(name, L"#32770") == 0) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// Whether the wizard's process shows a dialog besides the wizard (a message box).
bool OtherDialogOpen(DWORD process, HWND wizard) {
    OtherDialogSearch search{process, wizard, false};
    EnumWindows(FindOtherDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits until the wizard's thread has handled everything sent to it so far: no message box of
// its process is open, and a message sent to the wizard has come back (so the handler that
// showed a box has returned too).
bool WaitWizardIdle(HWND wizard) {
    DWORD process = 0;
    GetWindowThreadProcessId(wizard, &process);
    // The order matters. A modal box runs its own message loop, so the WM_NULL could come back
    // while the handler that opened the box is still running. Waiting for no box first keeps that
    // state from passing as idle.
    if (!WaitUntil([&] { return !OtherDialogOpen(process, wizard); }, 20000)) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(wizard, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) != 0;
}

// HKLM uninstall entry that the fixture writes and clears in both registry views.
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellimor";
constexpr wchar_t kConfigKey[] = L"Software\\Kelvaro\\Pellimor\\Config";
// Parent of kConfigKey. Deleting it in SetUp removes the config key too.
constexpr wchar_t kKelvaroKey[] = L"Software\\Kelvaro";

void RemoveTree(const std::wstring& folder) {
    // pFrom must end in two nulls: the pushed one plus the string's own terminator. A missing
    // folder returns before SHFileOperationW is called.
    std::wstring doubleZero = folder;
    if (!doubleZero.empty() && doubleZero.back() == L'\\') doubleZero.pop_back();
    if (GetFileAttributesW(doubleZero.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    doubleZero.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = doubleZero.c_str();
    // No confirmation, progress or error UI is shown, so a failed delete never leaves a dialog
    // open. The result is not checked.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

void DeleteKeyInView(HKEY root, const wchar_t* path, REGSAM view) {
    HKEY key = nullptr;
    // RegDeleteKeyExW cannot delete a key that still has subkeys, so the tree under it is emptied
    // first, in the same view. A missing key makes both calls fail quietly.
    if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
        RegDeleteTreeW(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExW(root, path, view, 0);
}

void SetUninstall(REGSAM view, const std::wstring& command) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0,
                              KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating null.
    RegSetValueExW(key, L"UninstallString", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void SetConfig(REGSAM view, DWORD htmlEditor) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS | view,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // With kNoValue the key is still created, only without HtmlEditor.
    if (htmlEditor != kNoValue)
        RegSetValueExW(key, L"HtmlEditor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&htmlEditor),
                       sizeof htmlEditor);
    RegCloseKey(key);
}

std::wstring ShotFolder() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring folder = own;
    folder.erase(folder.rfind(L'\\') + 1);
    folder += L"installer-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

std::vector<std::string> WizardOutcome::Lines(const std::string& prefix) const {
    return OutputLines(output, prefix);
}

std::vector<std::wstring> WizardOutcome::BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const ForeignBox& box : boxes) texts.push_back(box.text);
    return texts;
}

bool InstallerTest::Is64BitMachine() {
    BOOL wow = FALSE;
    // True only when this process runs under WOW64, that is, a 32-bit process on a 64-bit system.
    return IsWow64Process(GetCurrentProcess(), &wow) && wow;
}

bool InstallerTest::JapaneseUi() { return GetUserDefaultUILanguage() == 1041; }

std::wstring InstallerTest::Host32() {
    // On a 64-bit machine the 32-bit host lives under Program Files (x86).
    return Is64BitMachine() ? L"C:\\Program Files (x86)\\Orvane\\" : L"C:\\Program Files\\Orvane\\";
}

std::wstring InstallerTest::Host64() { return L"C:\\Program Files\\Orvane\\"; }

// Where a user unpacks the package: a Japanese name with a space, which the installer's own
// path, its setting file and the uninstall copy's "x" path all carry.
std::wstring InstallerTest::PackageFolder() { return L"C:\\pmtest\\インストール パッケージ\\"; }

std::wstring InstallerTest::BuiltFile(const std::wstring& name) {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    return path.substr(0, path.rfind(L'\\') + 1) + name;
}

void InstallerTest::SetUp() {
    // Each case starts from a machine without the host, its keys or the package.
    RemoveTree(Host32());
    RemoveTree(Host64());
    RemoveTree(L"C:\\pmtest\\");
    // Clears both views, because BuildHost writes the 32-bit and 64-bit keys separately.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        DeleteKeyInView(HKEY_LOCAL_MACHINE, kUninstallKey, view);
        DeleteKeyInView(HKEY_CURRENT_USER, kKelvaroKey, view);
    }
    CreateDirectoryW(L"C:\\pmtest", nullptr);
    CreateDirectoryW(PackageFolder().c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(BuiltFile(L"PmHtmlViewInst.exe").c_str(),
                          (PackageFolder() + L"PmHtmlViewInst.exe").c_str(), FALSE));
}

void InstallerTest::TearDown() {}

void InstallerTest::BuildHost(const HostSetup& setup) {
    struct Flavour {
        int version;
        std::wstring folder;
        REGSAM view;
    };
    // A version of 0 skips that flavour, and the 64-bit flavour is only added on a 64-bit machine.
    // Example: version32 2 with version64 0 on a 64-bit machine copies
    // fixtures\pellimor2\Pellimor.exe into Host32 only.
    std::vector<Flavour> flavours = {{setup.version32, Host32(), KEY_WOW64_32KEY}};
    if (Is64BitMachine()) flavours.push_back({setup.version64, Host64(), KEY_WOW64_64KEY});
    for (const Flavour& f : flavours) {
        if (!f.version) continue;
        SHCreateDirectoryExW(nullptr, f.folder.c_str(), nullptr);
        std::wstring pellimor =
            BuiltFile(L"fixtures\\pellimor" + std::to_wstring(f.version) + L"\\Pellimor.exe");
        ASSERT_TRUE(CopyFileW(pellimor.c_str(), (f.folder + L"Pellimor.exe").c_str(), FALSE))
            << Utf8(pellimor);
        // Uninstall.exe only has to exist at the path the uninstall command names.
        WriteFileBytes(f.folder + L"Uninstall.exe", "stand-in");
        SetUninstall(f.view, L"\"" + f.folder + L"Uninstall.exe\"");
        // Writes the config key in the same registry view as that flavour's uninstall key.
        if (setup.config) SetConfig(f.view, setup.htmlEditor);
    }
}

void InstallerTest::WriteSettingFile(
    const std::vector<std::pair<std::wstring, std::wstring>>& values, bool withTitles) {
    // Starts with a byte order mark and is written as wchar_t bytes, which on Windows is UTF-16
    // little-endian, with CRLF line ends.
    std::wstring text = L"\xFEFF[Install]\r\n";
    if (withTitles) {
        text += L"Title=HTMLメール編集アドイン for Orvaneメール\r\n";
        text += L"TitleEnglish=HTML mail editor add-in for OrvaneMail\r\n";
        text += L"Folder=PmHtmlEdit\r\n";
    }
    // Values follow the titles in the given order. A repeated key is written once for each time it
    // is given.
    for (const auto& [key, value] : values) text += key + L"=" + value + L"\r\n";
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    WriteFileBytes(PackageFolder() + L"PmHtmlViewInst.INF", bytes);
}

void InstallerTest::PutPackageFile(const std::wstring& relative, const std::string& content) {
    std::wstring path = PackageFolder() + relative;
    // PackageFolder ends in a backslash, so rfind always finds one. The parent folders of relative
    // are created before the write.
    SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    WriteFileBytes(path, content);
}

void InstallerTest::CopyIntoPackage(const std::wstring& relative, const std::wstring& from) {
    std::wstring path = PackageFolder() + relative;
    SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(from.c_str(), path.c_str(), FALSE)) << Utf8(from);
}

WizardOutcome InstallerTest::RunWizard(const WizardOptions& options) {
    WizardOutcome outcome;
    // The watcher exists before the installer starts, so a box shown before the wizard is answered
    // too. Locals are destroyed in reverse order, so it outlives run.
    ForeignBoxWatcher boxes(options.answer);
    ChildRun run;
    EXPECT_TRUE(run.Start(PackageFolder() + L"PmHtmlViewInst.exe", options.arguments));
    // This separate SYNCHRONIZE handle lets the poll notice the end of a run that never shows a
    // wizard.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, run.ProcessId());
    HWND wizard = nullptr;
    // The wizard, or the end of a run that shows none.
    WaitUntil(
        [&] {
            // Timeout 0 makes FindWizard a single look, so this outer poll sets the 30 s limit.
            wizard = FindWizard(run.ProcessId(), 0);
            return wizard || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        },
        30000);
    CloseHandle(process);
    if (wizard) {
        outcome.wizardShown = true;
        HWND page = nullptr;
        WaitUntil([&] { return (page = CurrentPage(wizard)) != nullptr; }, 10000);
        // The page sets the wizard's title last when it starts.
        WaitUntil([&] { return WindowString(wizard).find(L"Orvane") != std::wstring::npos; },
                  10000);
        outcome.title = WindowString(wizard);
        RECT rect{};
        GetWindowRect(wizard, &rect);
        // Compares doubled centres to avoid halving. A 500-pixel-wide wizard at left 262 on a
        // 1024-pixel screen gives 262 + 762 = 1024, a difference of 0. A difference of up to 2
        // allows one pixel off-centre.
        outcome.centred = std::abs((rect.left + rect.right) - GetSystemMetrics(SM_CXSCREEN)) <= 2 &&
                          std::abs((rect.top + rect.bottom) - GetSystemMetrics(SM_CYSCREEN)) <= 2;
        HWND c32 = GetDlgItem(page, IDC_INST_CHECK32), c64 = GetDlgItem(page, IDC_INST_CHECK64);
        outcome.check32 = SendMessageW(c32, BM_GETCHECK, 0, 0) == BST_CHECKED;
        outcome.check64 = SendMessageW(c64, BM_GETCHECK, 0, 0) == BST_CHECKED;
        outcome.enabled32 = IsWindowEnabled(c32);
        outcome.enabled64 = IsWindowEnabled(c64);
        outcome.label32 = WindowString(c32);
        outcome.label64 = WindowString(c64);
        outcome.buttonsOnChoice = EnabledWizardButtons(wizard);
        if (!options.shotPrefix.empty()) SaveShot(wizard, options.shotPrefix + L"-page1.png");
        if (options.untickAll) {
            SendMessageW(c32, BM_SETCHECK, BST_UNCHECKED, 0);
            SendMessageW(c64, BM_SETCHECK, BST_UNCHECKED, 0);
            // Counts the boxes already seen so the wait is for one new box after Next. copyText
            // then records only whether the page stayed or moved.
            size_t before = boxes.Seen().size();
            PressWizardButton(wizard, PSBTN_NEXT);
            boxes.WaitFor(before + 1);
            WaitWizardIdle(wizard);
            outcome.copyText = CurrentPage(wizard) == page ? L"stayed" : L"moved";
            PressWizardButton(wizard, PSBTN_CANCEL);
        } else {
            PressWizardButton(wizard, PSBTN_NEXT);
            // Needs both the page change and an enabled Finish. If 60 s pass, nothing of the copy
            // page is read and finished stays false.
            if (WaitUntil([&] { return CurrentPage(wizard) != page && FinishEnabled(wizard); },
                          60000)) {
                HWND copyPage = CurrentPage(wizard);
                WaitWizardIdle(wizard);
                outcome.copyText = ItemString(copyPage, IDC_INST_COPY_TEXT);
                HWND progress = GetDlgItem(copyPage, IDC_INST_PROGRESS);
                // PBM_GETRANGE with FALSE returns the high limit of the range.
                outcome.progressMax =
                    static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
                outcome.progressPos = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
                outcome.progressShown = IsWindowVisible(progress);
                outcome.buttonsWhenDone = EnabledWizardButtons(wizard);
                if (!options.shotPrefix.empty())
                    SaveShot(wizard, options.shotPrefix + L"-page2.png");
                PressWizardButton(wizard, PSBTN_FINISH);
                outcome.finished = true;
            }
        }
    }
    // Reached on every path, so a run that showed no wizard or was cancelled is still awaited, and
    // ended after 60 s.
    EXPECT_TRUE(run.Wait(60000)) << "the installer did not end";
    outcome.exitCode = run.ExitCode();
    outcome.output = run.Output();
    outcome.boxes = boxes.Seen();
    return outcome;
}

DWORD InstallerTest::ReadHtmlEditor(REGSAM view, HKEY root) {
    HKEY key = nullptr;
    // A missing key, a missing value and a value not of type REG_DWORD all read as kNoValue.
    if (RegOpenKeyExW(root, kConfigKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return kNoValue;
    DWORD value = 0, size = sizeof value, type = 0;
    LSTATUS status = RegQueryValueExW(key, L"HtmlEditor", nullptr, &type,
                                      reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : kNoValue;
}

std::string InstallerTest::ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // A file that cannot be opened reads as the text <missing> instead of failing the test.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        content.append(chunk, got);
    CloseHandle(file);
    return content;
}

bool InstallerTest::Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void InstallerTest::WriteFileBytes(const std::wstring& path, const std::string& content) {
    // CREATE_ALWAYS replaces any earlier content. An open failure returns from this function with
    // a fatal failure.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

void InstallerTest::SaveShot(HWND wizard, const std::wstring& name) {
    // Brings the wizard forward and repaints it at once, then WaitWizardIdle lets the paint finish
    // before the capture.
    SetForegroundWindow(wizard);
    RedrawWindow(wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitWizardIdle(wizard);
    std::wstring path = ShotFolder() + name;
    EXPECT_EQ(SaveWindowShot(wizard, path), S_OK) << Utf8(path);
}
