// Install the real editor library, load it from the installed folder in the test host, then
// uninstall (twice).
#include <windows.h>

#include "InstallerFixture.h"

namespace {

struct UninstallOutcome {
    std::vector<ForeignBox> boxes;
    int askExitCode = -1;
    int copyExitCode = -1;  // of the copy that removed the files
};

// Runs "PmHtmlViewInst.exe R" (OK to the question), then waits for the copy it starts in the
// temporary folder to report and end.
UninstallOutcome Uninstall(const std::wstring& installer) {
    UninstallOutcome out;
    ForeignBoxWatcher boxes;
    ChildRun ask;
    EXPECT_TRUE(ask.Start(installer, L"/R"));
    EXPECT_TRUE(ask.Wait(30000));
    out.askExitCode = ask.ExitCode();
    // The question, then the copy's report.
    EXPECT_TRUE(boxes.WaitFor(2, 30000));
    std::vector<ForeignBox> seen = boxes.Seen();
    if (seen.size() >= 2) {
        HANDLE copy =
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, seen[1].process);
        if (copy) {
            EXPECT_EQ(WaitForSingleObject(copy, 30000), WAIT_OBJECT_0);
            DWORD code = 0;
            if (GetExitCodeProcess(copy, &code)) out.copyExitCode = static_cast<int>(code);
            CloseHandle(copy);
        }
    }
    out.boxes = boxes.Seen();
    return out;
}

}  // namespace

TEST_F(InstallerTest, InstalledEditorAnswersThenUninstallRemovesIt) {
    BuildHost({});
    CopyIntoPackage(L"x86\\PmHtmlEdit.dll", BuiltFile(L"PmHtmlEdit.dll"));
    PutPackageFile(L"x64\\PmHtmlEdit.dll", "64-bit editor stand-in");
    PutPackageFile(L"docs\\readme.txt", "read me");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"2", L"x64\\PmHtmlEdit.dll,6!PmHtmlEdit.dll"},
                      {L"3", L"docs\\readme.txt,doc\\readme.txt"},
                      {L"4", L"?PmHtmlEdit.chm"}});
    // A setting of the user's, which uninstall keeps.
    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    DWORD engine = 2;
    RegSetValueExW(settings, L"Engine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&engine),
                   sizeof engine);
    RegCloseKey(settings);

    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), 1u);
    ASSERT_TRUE(Exists(Host32() + L"PmHtmlEdit.dll"));
    EXPECT_EQ(ReadFileBytes(Host32() + L"doc\\readme.txt"), "read me");
    EXPECT_FALSE(Exists(Host32() + L"PmHtmlEdit.chm"));  // optional, and not in this package

    // The installed add-in works: the test host loads it from the host's folder and enters it.
    ChildRun host;
    ASSERT_TRUE(host.Start(BuiltFile(L"PmTestHost.exe"), L"--editor-dir \"" + Host32() + L"\\\""));
    ASSERT_TRUE(host.Wait(60000));
    EXPECT_EQ(host.Lines("editor_loaded "), std::vector<std::string>{"editor_loaded 1"})
        << host.Output();
    // The 32-bit table: an 8-byte header and 48 slots of 4 bytes, 44 of them used.
    EXPECT_EQ(host.Lines("table_size "), std::vector<std::string>{"table_size 200"})
        << host.Output();
    EXPECT_EQ(host.Lines("slots_used "), std::vector<std::string>{"slots_used 44"});

    UninstallOutcome removed = Uninstall(PackageFolder() + L"PmHtmlViewInst.exe");
    EXPECT_EQ(removed.askExitCode, 0);
    EXPECT_EQ(removed.copyExitCode, 0);
    ASSERT_EQ(removed.boxes.size(), 2u);
    const std::wstring title =
        L(L"HTMLメール編集アドイン for Orvaneメール", L"HTML mail editor add-in for OrvaneMail");
    EXPECT_EQ(removed.boxes[0].text, title + L(L"を削除します。", L" - Uninstall"));
    EXPECT_EQ(removed.boxes[0].caption, title);
    EXPECT_EQ(removed.boxes[0].buttons, (std::set<int>{IDOK, IDCANCEL}));
    std::wstring report = L(L"次のファイルを削除しました:", L"Removed these files:");
    report += L"\n" + Host32() + L"PmHtmlEdit.dll\n" + Host32() + L"doc\\readme.txt";
    if (Is64BitMachine()) report += L"\n" + Host64() + L"PmHtmlEdit.dll";
    report += L"\n\n" + L(L"HTMLメール編集アドインを無効にしました。",
                          L"The HTML mail editor was switched off.");
    EXPECT_EQ(removed.boxes[1].text, report);
    EXPECT_NE(removed.boxes[1].process, removed.boxes[0].process);  // the copy reported
    EXPECT_FALSE(Exists(Host32() + L"PmHtmlEdit.dll"));
    EXPECT_FALSE(Exists(Host32() + L"doc\\readme.txt"));
    EXPECT_FALSE(Exists(Host64() + L"PmHtmlEdit.dll"));
    EXPECT_TRUE(Exists(Host32() + L"Pellimor.exe"));  // the host's own files stay
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), 0u);
    if (Is64BitMachine()) {
        EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_64KEY), 0u);
    }
    HKEY kept = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", 0,
                            KEY_READ, &kept),
              ERROR_SUCCESS);
    if (kept) RegCloseKey(kept);

    // A second uninstall finds nothing to do and says so.
    UninstallOutcome again = Uninstall(PackageFolder() + L"PmHtmlViewInst.exe");
    ASSERT_EQ(again.boxes.size(), 2u);
    EXPECT_EQ(again.boxes[1].text,
              L(L"削除するものはありませんでした。インストールされたファイルは見つかりません。",
                L"Nothing to uninstall: no installed file was found."));
}

TEST_F(InstallerTest, UninstallQuestionCancelledRemovesNothing) {
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"}});
    WriteFileBytes(Host32() + L"one.txt", "installed");
    ForeignBoxWatcher boxes([](const ForeignBox&) { return IDCANCEL; });
    ChildRun ask;
    ASSERT_TRUE(ask.Start(PackageFolder() + L"PmHtmlViewInst.exe", L"r"));
    ASSERT_TRUE(ask.Wait(30000));
    // The program has ended, so no box can come after the one it asked.
    ASSERT_TRUE(boxes.WaitFor(1));
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(ask.ExitCode(), 2);
    EXPECT_TRUE(Exists(Host32() + L"one.txt"));
}

TEST_F(InstallerTest, UninstallNamesWhatItCouldNotRemoveAndAnotherRunFinishesIt) {
    // The host still runs with the editor library loaded: the library stays and is named, the
    // rest goes and the editor is switched off; once the host has ended, uninstalling again
    // removes the library and says only that.
    HostSetup setup;
    setup.htmlEditor = 1;
    BuildHost(setup);
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"2", L"x86\\PmHtmleEdgeSub.dll,PmHtmleEdgeSub.dll"},
                      {L"3", L"x86\\pmshared.dll,W!pmshared.dll"}});
    // What the list put into the Windows folder may be shared with other programs: it stays.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring shared = std::wstring(windows) + L"\\pmshared.dll";
    WriteFileBytes(shared, "shared");
    const std::wstring library = Host32() + L"PmHtmlEdit.dll";
    const std::wstring engine = Host32() + L"PmHtmleEdgeSub.dll";
    WriteFileBytes(library, "installed editor");
    WriteFileBytes(engine, "installed engine");
    HANDLE held = CreateFileW(library.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    UninstallOutcome first = Uninstall(PackageFolder() + L"PmHtmlViewInst.exe");
    CloseHandle(held);
    ASSERT_EQ(first.boxes.size(), 2u);
    EXPECT_EQ(first.boxes[1].text,
              L(L"次のファイルを削除しました:", L"Removed these files:") + L"\n" + engine +
                  L"\n\n" +
                  L(L"次のファイルは使用中のため削除できませんでした。Windowsを再起動してからもう"
                    L"一度削除してください:",
                    L"These files could not be removed because they are in use. Please restart "
                    L"Windows and uninstall again:") +
                  L"\n" + library + L"\n\n" +
                  L(L"HTMLメール編集アドインを無効にしました。",
                    L"The HTML mail editor was switched off."));
    EXPECT_EQ(first.copyExitCode, 6);
    EXPECT_EQ(ReadFileBytes(library), "installed editor");
    EXPECT_FALSE(Exists(engine));
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), 0u);

    UninstallOutcome second = Uninstall(PackageFolder() + L"PmHtmlViewInst.exe");
    ASSERT_EQ(second.boxes.size(), 2u);
    EXPECT_EQ(second.boxes[1].text,
              L(L"次のファイルを削除しました:", L"Removed these files:") + L"\n" + library);
    EXPECT_EQ(second.copyExitCode, 0);
    EXPECT_FALSE(Exists(library));
    EXPECT_TRUE(Exists(shared));
    DeleteFileW(shared.c_str());
}

TEST_F(InstallerTest, UninstallThatCannotCopyItselfSaysSoAndStartsNothing) {
    // The temporary folder holds an older program of the installer's name that another program
    // has open for reading: it cannot be overwritten but could still be started. It must not be
    // started in place of the copy, and the user is told.
    BuildHost({});
    WriteSettingFile({{L"1", L"one.txt"}});
    WriteFileBytes(Host32() + L"one.txt", "installed");
    const std::wstring temp = L"C:\\pmtest\\temp\\";
    CreateDirectoryW(temp.c_str(), nullptr);
    const std::wstring stale = temp + L"PmHtmlViewInst.exe";
    ASSERT_TRUE(
        CopyFileW(BuiltFile(L"fixtures\\pellimor550\\Pellimor.exe").c_str(), stale.c_str(), FALSE));
    const std::string staleBytes = ReadFileBytes(stale);
    HANDLE reading = CreateFileW(stale.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    wchar_t savedTmp[MAX_PATH] = {}, savedTemp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", temp.c_str());  // inherited by the installer
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    ForeignBoxWatcher boxes;
    ChildRun ask;
    const bool started = ask.Start(PackageFolder() + L"PmHtmlViewInst.exe", L"R");
    SetEnvironmentVariableW(L"TMP", savedTmp[0] ? savedTmp : nullptr);
    SetEnvironmentVariableW(L"TEMP", savedTemp[0] ? savedTemp : nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ask.Wait(30000));
    CloseHandle(reading);
    ASSERT_TRUE(boxes.WaitFor(2));
    EXPECT_EQ(boxes.Seen().size(), 2u);  // the installer has ended: nothing else can come
    EXPECT_EQ(boxes.Seen()[1].text,
              L(L"アンインストール用プログラムの起動に失敗しました。手動で削除してください。",
                L"Failed to launch uninstall program. Please delete it manually."));
    EXPECT_EQ(ask.ExitCode(), 5);
    EXPECT_EQ(ask.Lines("uninstall-copy "),
              std::vector<std::string>{"uninstall-copy " + Utf8(stale) + " 0"});
    EXPECT_TRUE(ReadFileBytes(stale) == staleBytes);  // (not printed: a program)
    EXPECT_EQ(ReadFileBytes(Host32() + L"one.txt"), "installed");
}
