// The installer's edge cases with the real wizard, driven by messages.
#include <windows.h>

#include <prsht.h>

#include "InstallerFixture.h"

namespace {

// The setting file's title in each language; the first test expects the Finish message's caption
// to be the one matching the installer's language.
const std::wstring kTitleJa = L"HTMLメール編集アドイン for Orvaneメール";
const std::wstring kTitleEn = L"HTML mail editor add-in for OrvaneMail";

// True as soon as any line holds text anywhere inside it, so a prefix such as "version32 549" also
// matches a longer line; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// With both hosts at 5.5.0, unprefixed destinations land in the 32-bit host folder and "6!"
// destinations in the 64-bit one, which the file contents checked below tell apart.
TEST_F(InstallerTest, BothFlavoursInstallWithBothPages) {
    if (!Is64BitMachine()) GTEST_SKIP() << "needs a 64-bit machine";
    BuildHost({});
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "editor-32");
    PutPackageFile(L"x64\\PmHtmlEdit.dll", "editor-64");
    PutPackageFile(L"x86\\PmHtmleEdgeSub.dll", "engine-32");
    PutPackageFile(L"x64\\PmHtmleEdgeSub.dll", "engine-64-longer");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"2", L"x64\\PmHtmlEdit.dll,6!PmHtmlEdit.dll"},
                      {L"3", L"x86\\PmHtmleEdgeSub.dll,PmHtmleEdgeSub.dll"},
                      {L"4", L"x64\\PmHtmleEdgeSub.dll,6!PmHtmleEdgeSub.dll"}});
    WizardOptions options;
    // Setting shotPrefix makes RunWizard save pictures of both pages, named after the UI language
    // so the Japanese and English runs do not overwrite each other.
    options.shotPrefix = JapaneseUi() ? L"wizard-ja" : L"wizard-en";
    WizardOutcome out = RunWizard(options);

    ASSERT_TRUE(out.wizardShown);
    EXPECT_EQ(out.title, L(L"HTMLメール編集アドイン for Orvaneメール(32bit/64bit)のインストール",
                           L"Installs HTML mail Editor addin for OrvaneMail(32bit/64bit)"));
    EXPECT_TRUE(out.check32 && out.enabled32 && out.check64 && out.enabled64);
    // Host32() ends in a backslash, so the English label ends with the folder's backslash, and the
    // Japanese one has a space and its suffix after it.
    EXPECT_EQ(out.label32, L(L"32bit版を ", L"Install 32bit-version to ") + Host32() +
                               L(L" にインストール", L""));
    EXPECT_EQ(out.label64, L(L"64bit版を ", L"Install 64bit-version to ") + Host64() +
                               L(L" にインストール", L""));
    EXPECT_TRUE(out.centred);
    // The choice offers only Next (and Cancel); the copy, once done, only Finish.
    EXPECT_EQ(out.buttonsOnChoice, (std::set<std::wstring>{L"next", L"cancel"}));
    EXPECT_EQ(out.buttonsWhenDone, std::set<std::wstring>{L"finish"});
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."))
        << out.output;
    // Four entries: steps 0 to 7, the bar's range 0..7, full and hidden at the end.
    EXPECT_EQ(out.progressMax, 7);
    EXPECT_EQ(out.progressPos, 7);
    EXPECT_FALSE(out.progressShown);
    // Exactly one box is expected, the closing advice, so no entry of the four raised a failure or
    // refusal message.
    EXPECT_EQ(out.BoxTexts(),
              std::vector<std::wstring>{
                  L(L"Orvaneメールを起動して「全般的な設定・メール表示」の所を参照ください。",
                    L"Please launch OrvaneMail and see \"Global settings - Email view\" setting "
                    L"page.")});
    ASSERT_EQ(out.boxes.size(), 1u);
    // The box's caption is the setting file's title, not the wizard's longer title with
    // "(32bit/64bit)".
    EXPECT_EQ(out.boxes[0].caption, L(kTitleJa.c_str(), kTitleEn.c_str()));
    EXPECT_EQ(ReadFileBytes(Host32() + L"PmHtmlEdit.dll"), "editor-32");
    EXPECT_EQ(ReadFileBytes(Host64() + L"PmHtmlEdit.dll"), "editor-64");
    EXPECT_EQ(ReadFileBytes(Host32() + L"PmHtmleEdgeSub.dll"), "engine-32");
    EXPECT_EQ(ReadFileBytes(Host64() + L"PmHtmleEdgeSub.dll"), "engine-64-longer");
    // The fixture's default HtmlEditor is kNoValue, so a 1 here in each registry view was written
    // by this run.
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), 1u);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_64KEY), 1u);
    // The value was not 1 before: the help file is opened from the 32-bit folder.
    EXPECT_EQ(out.Lines("help ").size(), 1u);
    // Help is opened once even though both hosts were installed, and from the 32-bit host folder.
    EXPECT_TRUE(Contains(out.Lines("help "), "help " + Utf8(Host32()) + "PmHtmlEdit.chm"))
        << out.output;
    EXPECT_EQ(out.exitCode, 0);
}

// On a 32-bit machine the 64-bit box is unticked, disabled and labelled without a folder, and the
// "6!" entry is logged as skipped rather than refused.
TEST_F(InstallerTest, ThirtyTwoBitMachineOffersOnlyThirtyTwoBits) {
    if (Is64BitMachine()) GTEST_SKIP() << "needs a 32-bit machine";
    BuildHost({});
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "editor-32");
    PutPackageFile(L"x64\\PmHtmlEdit.dll", "editor-64");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"2", L"x64\\PmHtmlEdit.dll,6!PmHtmlEdit.dll"}});
    WizardOptions options;
    options.shotPrefix = JapaneseUi() ? L"wizard-32bit-machine-ja" : L"wizard-32bit-machine-en";
    WizardOutcome out = RunWizard(options);
    ASSERT_TRUE(out.wizardShown);
    EXPECT_TRUE(out.check32 && out.enabled32);
    EXPECT_FALSE(out.check64 || out.enabled64);
    EXPECT_EQ(out.label64, L(L"64bit版をインストール", L"Install 64bit version"));
    EXPECT_EQ(ReadFileBytes(Host32() + L"PmHtmlEdit.dll"), "editor-32");
    // The skipped line carries the entry's number followed by its list value exactly as written in
    // the setting file.
    EXPECT_TRUE(Contains(out.Lines("skipped "), "skipped 2 x64\\PmHtmlEdit.dll,6!PmHtmlEdit.dll"))
        << out.output;
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));
}

// Only the 32-bit host is lowered to 549; the 64-bit one keeps the default 550, so one run shows
// both sides of the version limit.
TEST_F(InstallerTest, Version549IsRejectedAnd550Passes) {
    HostSetup setup;
    setup.version32 = 549;
    BuildHost(setup);
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "editor-32");
    PutPackageFile(L"x64\\PmHtmlEdit.dll", "editor-64");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"2", L"x64\\PmHtmlEdit.dll,6!PmHtmlEdit.dll"}});
    WizardOutcome out = RunWizard();
    // At least one box: on a 64-bit machine the Finish message follows the version message.
    ASSERT_GE(out.boxes.size(), 1u);
    // The message ends with the full path of the Pellimor.exe that was checked, in the 32-bit host
    // folder.
    EXPECT_EQ(out.boxes[0].text,
              L(L"Orvaneメールのバージョンが古いので、HTMLメール編集アドイン for "
                L"Orvaneメールをインストールしても使えません。Orvaneメールの最新版をインストールして"
                L"からやり直してください。\n\n対象ファイル = ",
                L"The installed OrvaneMail version is too old. Please Install newest version of "
                L"OrvaneMail and retry.\n\nTarget file = ") +
                  Host32() + L"Pellimor.exe");
    EXPECT_TRUE(Contains(out.Lines("version32 "), "version32 549"));
    EXPECT_FALSE(Exists(Host32() + L"PmHtmlEdit.dll"));
    // The outcome depends on the machine, because a 32-bit machine has no 64-bit host to fall back
    // on.
    if (Is64BitMachine()) {
        // The 64-bit host (550) passes: only its box is offered, and it installs.
        ASSERT_TRUE(out.wizardShown);
        EXPECT_FALSE(out.check32 || out.enabled32);
        EXPECT_TRUE(out.check64 && out.enabled64);
        EXPECT_TRUE(Contains(out.Lines("version64 "), "version64 550"));
        EXPECT_EQ(ReadFileBytes(Host64() + L"PmHtmlEdit.dll"), "editor-64");
    } else {
        // Nothing left: the version message was the only one, and no wizard.
        EXPECT_FALSE(out.wizardShown);
        EXPECT_EQ(out.boxes.size(), 1u);
        // Exit code 3 is also what the no-host test expects, so a run with no usable host ends the
        // same way whether the host is missing or too old.
        EXPECT_EQ(out.exitCode, 3);
    }
}

// BuildHost is not called here, so this test sets up no host folders or uninstall keys; the
// setting file still exists, which keeps its failure apart from the missing-setting-file case.
TEST_F(InstallerTest, NoHostSaysSoAndEnds) {
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"}});
    WizardOutcome out = RunWizard();
    EXPECT_FALSE(out.wizardShown);
    EXPECT_EQ(out.BoxTexts(),
              std::vector<std::wstring>{L(
                  L"Orvaneメールがインストールされてないか、またはインストール場所が特定出来ませ"
                  L"んでした。32bit版のOrvaneメールも64bit版のOrvaneメールもどちらもインストールが"
                  L"確認できませんでした。",
                  L"OrvaneMail is not installed or the installation location cannot be specified. "
                  L"Both 32bit and 64bit version of OrvaneMail not detected.")});
    EXPECT_EQ(out.exitCode, 3);
}

// No setting file is written. The message is expected in Japanese whatever the UI language, since
// the English title would come from that file.
TEST_F(InstallerTest, MissingSettingFileEndsBeforeAnyChange) {
    BuildHost({});
    WizardOutcome out = RunWizard();
    EXPECT_FALSE(out.wizardShown);
    EXPECT_EQ(out.BoxTexts(),
              std::vector<std::wstring>{L"設定ファイルが壊れているか、または見つかりません。"});
    ASSERT_EQ(out.boxes.size(), 1u);
    // Exit code 1, and HtmlEditor still absent in the 32-bit view, show the run ended before
    // touching the registry.
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), kNoValue);
}

// Entries are numbered 1, 2 and 4; reading stops at the missing 3, so the log reports two entries
// and four.txt is never copied. A value without a comma is copied under the same name into the
// 32-bit host folder.
TEST_F(InstallerTest, ListEndsAtTheFirstMissingNumber) {
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    PutPackageFile(L"two.txt", "2");
    PutPackageFile(L"four.txt", "4");
    WriteSettingFile({{L"1", L"one.txt"}, {L"2", L"two.txt"}, {L"4", L"four.txt"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_TRUE(Contains(out.Lines("entries "), "entries 2"));
    EXPECT_EQ(ReadFileBytes(Host32() + L"one.txt"), "1");
    EXPECT_EQ(ReadFileBytes(Host32() + L"two.txt"), "2");
    EXPECT_FALSE(Exists(Host32() + L"four.txt"));
}

// An empty source before the comma makes the entry a deletion; "W!" places the name in the Windows
// folder, and the trailing "i" is what marks it tolerant in this test.
TEST_F(InstallerTest, TolerantDeletionInTheWindowsFolder) {
    BuildHost({});
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring foo = std::wstring(windows) + L"\\pmfoo.dll";
    WriteFileBytes(foo, "old library");
    // The read-only attribute does not keep the file from being deleted in the first run.
    SetFileAttributesW(foo.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteSettingFile({{L"1", L",W!pmfoo.dll,i"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_FALSE(Exists(foo));
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));

    // A deletion that fails is ignored without a word: the file held open without sharing.
    WriteFileBytes(foo, "old library");
    // Opening with share mode 0 makes the deletion fail; without the tolerant flag, as with
    // held.txt in the last test, the same failure raises an Abort/Retry/Ignore box.
    HANDLE held = CreateFileW(foo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    out = RunWizard();
    CloseHandle(held);
    ASSERT_TRUE(out.finished);
    EXPECT_TRUE(Exists(foo));
    EXPECT_TRUE(Contains(out.Lines("not-deleted-tolerated "), "pmfoo.dll")) << out.output;
    EXPECT_EQ(out.boxes.size(), 1u);  // the Finish message only
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));
    DeleteFileW(foo.c_str());
}

// Each form gets its own file name, so each file found afterwards proves where its own entry was
// copied to.
TEST_F(InstallerTest, WindowsAndSystemFolderForms) {
    // "W!" and "w!" go below the Windows folder, any other letter before "!" below the system
    // folder; the folders below them are made.
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt,W!pmforms\\upper.txt"},
                      {L"2", L"one.txt,w!pmforms\\lower.txt"},
                      {L"3", L"one.txt,S!pmforms\\system.txt"},
                      {L"4", L"one.txt,x!pmforms\\other.txt"}});
    wchar_t windows[MAX_PATH], system[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring windowsForms = std::wstring(windows) + L"\\pmforms\\";
    const std::wstring systemForms = std::wstring(system) + L"\\pmforms\\";
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));
    EXPECT_EQ(ReadFileBytes(windowsForms + L"upper.txt"), "1");
    EXPECT_EQ(ReadFileBytes(windowsForms + L"lower.txt"), "1");
    EXPECT_EQ(ReadFileBytes(systemForms + L"system.txt"), "1");
    EXPECT_EQ(ReadFileBytes(systemForms + L"other.txt"), "1");
    // These files are in the prefix's real Windows and system folders, so they are removed for
    // later tests; the files go first because RemoveDirectoryW only removes empty folders.
    for (const wchar_t* name : {L"upper.txt", L"lower.txt"})
        DeleteFileW((windowsForms + name).c_str());
    for (const wchar_t* name : {L"system.txt", L"other.txt"})
        DeleteFileW((systemForms + name).c_str());
    RemoveDirectoryW(windowsForms.c_str());
    RemoveDirectoryW(systemForms.c_str());
}

// The installed library is held open with no sharing, so overwriting it fails; the box is answered
// with Abort, and any other box, such as the Finish message, with OK.
TEST_F(InstallerTest, LibraryInUseNamesTheFileWithTheRestartAdvice) {
    BuildHost({});
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "new editor");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"}});
    // The running host has the add-in's library open.
    const std::wstring installed = Host32() + L"PmHtmlEdit.dll";
    WriteFileBytes(installed, "old editor, loaded");
    HANDLE held =
        CreateFileW(installed.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    WizardOptions options;
    options.answer = [](const ForeignBox& box) { return box.buttons.count(IDABORT) ? IDABORT : IDOK; };
    WizardOutcome out = RunWizard(options);
    CloseHandle(held);
    ASSERT_TRUE(out.finished);
    ASSERT_GE(out.boxes.size(), 1u);
    // The box names the full destination path and adds the restart advice; a held file that is not
    // a library, such as notes.txt in the last test, gets the first sentence only.
    EXPECT_EQ(out.boxes[0].text,
              installed +
                  L(L" は他で使用中のため上書きできません。\n\nインストール対象ソフトウェアが完全に"
                    L"終了できてない可能性が高いです。Windowsを再起動してからインストールし直すこと"
                    L"をお勧めします。",
                    L" - This file cannot be overwritten because it is being used by another "
                    L"program.\n\nIt is highly possible that Target software has not been "
                    L"completely terminated. Please restart Windows and then reinstall."));
    EXPECT_EQ(out.boxes[0].buttons, (std::set<int>{IDABORT, IDRETRY, IDIGNORE}));
    // After Abort the final page reports the failure, and the old content below shows nothing was
    // overwritten.
    EXPECT_EQ(out.copyText,
              L(L"インストール中にエラーが発生しました。Windowsを再起動してもう一度インストールし"
                L"なおすことをお勧めします。",
                L"Failed to install. Please restart Windows and try to install again."));
    EXPECT_EQ(ReadFileBytes(installed), "old editor, loaded");
}

// Both contents are 10 bytes long but differ, so the installer counts the file as done on its
// size; with the tolerant "I" flag the held file raises no box and the run reports success.
TEST_F(InstallerTest, TolerantCopyOfAnEqualFileInUseCountsAsDone) {
    BuildHost({});
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "same size!");
    WriteSettingFile({{L"1", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll,I"}});
    const std::wstring installed = Host32() + L"PmHtmlEdit.dll";
    WriteFileBytes(installed, "equal size");
    HANDLE held =
        CreateFileW(installed.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    WizardOutcome out = RunWizard();
    CloseHandle(held);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.boxes.size(), 1u);  // the Finish message only
    EXPECT_EQ(out.copyText, L(L"インストールが完了しました。", L"The installation is complete."));
}

// HtmlEditor is already 1 before the run, so help is logged as "help none"; the Finish message is
// still shown.
TEST_F(InstallerTest, EditorAlreadyOnOpensNoHelp) {
    HostSetup setup;
    setup.htmlEditor = 1;
    BuildHost(setup);
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.BoxTexts().size(), 1u);  // the Finish message is still shown
    EXPECT_EQ(out.Lines("help "), std::vector<std::string>{"help none"});
}

// With no configuration key, HtmlEditor is not created and stays absent in the 32-bit view, yet
// help is still opened.
TEST_F(InstallerTest, MissingConfigurationKeyWritesNothingAndOpensHelp) {
    HostSetup setup;
    setup.config = false;
    BuildHost(setup);
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), kNoValue);
    EXPECT_TRUE(Contains(out.Lines("help "), "PmHtmlEdit.chm")) << out.output;
}

// A file named "sub" stands where the folder "sub" must go, so sub\deeper cannot be made; the box
// names the blocking path, not the file's destination.
TEST_F(InstallerTest, FileWhereAFolderMustBeCreated) {
    BuildHost({});
    PutPackageFile(L"a.txt", "a");
    WriteFileBytes(Host32() + L"sub", "a file, not a folder");
    WriteSettingFile({{L"1", L"a.txt,sub\\deeper\\a.txt"}, {L"2", L"a.txt,made\\a.txt"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    ASSERT_GE(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].text,
              Host32() + L"sub" +
                  L(L" - 同じ名前のファイルが既に存在するのでフォルダが作成できません。",
                    L" - Folder creation failed because same name folder exists."));
    // The remaining entries are still carried out; the final text reports the failure.
    EXPECT_EQ(ReadFileBytes(Host32() + L"made\\a.txt"), "a");
    EXPECT_EQ(out.copyText,
              L(L"インストール中にエラーが発生しました。Windowsを再起動してもう一度インストールし"
                L"なおすことをお勧めします。",
                L"Failed to install. Please restart Windows and try to install again."));
}

// Four entries leave their folder in different ways: a ".." destination, an absolute destination,
// a "6!" destination with "..", and a ".." source; entry 5 stays inside and is copied.
TEST_F(InstallerTest, PathsThatLeaveTheirFolderAreRefused) {
    BuildHost({});
    PutPackageFile(L"a.txt", "a");
    // secret.txt exists, so entry 4 is refused for its path and not because its source is missing.
    WriteFileBytes(L"C:\\pmtest\\secret.txt", "outside the package");
    WriteSettingFile({{L"1", L"a.txt,..\\escaped.txt"},
                      {L"2", L"a.txt,C:\\pmtest\\absolute.txt"},
                      {L"3", L"a.txt,6!..\\..\\escaped64.txt"},
                      {L"4", L"..\\secret.txt,copied-secret.txt"},
                      {L"5", L"a.txt,fine\\a.txt"}});
    WizardOutcome out = RunWizard();
    ASSERT_TRUE(out.finished);
    const std::wstring refused =
        L(L" - 指定のフォルダの外を指しているため、処理しませんでした。",
          L" - Refused because the path leaves the folder it belongs to.");
    std::vector<std::wstring> expected = {L"..\\escaped.txt" + refused,
                                          L"C:\\pmtest\\absolute.txt" + refused};
    // The "6!" entry is refused only on a 64-bit machine; on a 32-bit one it is skipped without a
    // box, as in the 32-bit test.
    if (Is64BitMachine()) expected.push_back(L"6!..\\..\\escaped64.txt" + refused);
    expected.push_back(L"..\\secret.txt" + refused);
    expected.push_back(
        L(L"Orvaneメールを起動して「全般的な設定・メール表示」の所を参照ください。",
          L"Please launch OrvaneMail and see \"Global settings - Email view\" setting page."));
    // Refusals come in list order, each with the entry's path as written, and the closing advice
    // comes last.
    EXPECT_EQ(out.BoxTexts(), expected);
    EXPECT_FALSE(Exists(L"C:\\Program Files (x86)\\escaped.txt"));
    EXPECT_FALSE(Exists(L"C:\\Program Files\\escaped.txt"));
    EXPECT_FALSE(Exists(L"C:\\pmtest\\absolute.txt"));
    EXPECT_FALSE(Exists(L"C:\\escaped64.txt"));
    EXPECT_FALSE(Exists(Host32() + L"copied-secret.txt"));
    EXPECT_EQ(ReadFileBytes(Host32() + L"fine\\a.txt"), "a");
    EXPECT_EQ(out.copyText,
              L(L"インストール中にエラーが発生しました。Windowsを再起動してもう一度インストールし"
                L"なおすことをお勧めします。",
                L"Failed to install. Please restart Windows and try to install again."));
}

// Both boxes are unticked before Next; the selection message appears, "stayed" is expected in
// copyText because Next did not leave the first page, and nothing is copied.
TEST_F(InstallerTest, NeitherTickedStaysOnTheFirstPage) {
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"}});
    WizardOptions options;
    options.untickAll = true;
    WizardOutcome out = RunWizard(options);
    ASSERT_TRUE(out.wizardShown);
    EXPECT_EQ(out.copyText, L"stayed");
    ASSERT_GE(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].text, L(L"32bit版か64bit版かどちらか選択してください。",
                                   L"Select either 32-bit version or 64-bit version."));
    EXPECT_FALSE(Exists(Host32() + L"one.txt"));
}

// An empty command line makes the installer ask first, using the setting file's Msg or MsgEnglish;
// answering No ends it before the wizard and before any copy.
TEST_F(InstallerTest, QuestionOnAnEmptyCommandLine) {
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"},
                      {L"Msg", L"インストールしますか?"},
                      {L"MsgEnglish", L"Install now?"}});
    WizardOptions options;
    options.arguments = L"";
    options.answer = [](const ForeignBox&) { return IDNO; };
    WizardOutcome out = RunWizard(options);
    EXPECT_FALSE(out.wizardShown);
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].text, L(L"インストールしますか?", L"Install now?"));
    EXPECT_EQ(out.boxes[0].caption, L(L"インストールの確認", L"Confirm installation"));
    EXPECT_EQ(out.boxes[0].buttons, (std::set<int>{IDYES, IDNO}));
    EXPECT_FALSE(Exists(Host32() + L"one.txt"));
}

TEST_F(InstallerTest, SidChoosesTheUsersHive) {
    BuildHost({});
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"1", L"one.txt"}});
    HKEY key = nullptr;
    // The key is created under .DEFAULT and its HtmlEditor value removed, so a 1 read later was
    // written by this run.
    ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, L".DEFAULT\\Software\\Kelvaro\\Pellimor\\Config", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueW(key, L"HtmlEditor");
    RegCloseKey(key);
    WizardOptions options;
    // Upper-case "/SID:" with several spaces before "go"; the second run uses lower case, so both
    // spellings and the extra spaces are accepted.
    options.arguments = L"/SID:.DEFAULT   go";
    WizardOutcome out = RunWizard(options);
    ASSERT_TRUE(out.finished);
    HKEY users = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, L".DEFAULT", 0, KEY_READ, &users), ERROR_SUCCESS);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY, users), 1u);
    RegCloseKey(users);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), kNoValue);  // the current user's stays as it was
    // The tree is removed so the .DEFAULT hive carries nothing into later tests.
    RegDeleteTreeW(HKEY_USERS, L".DEFAULT\\Software\\Kelvaro");

    // A SID whose hive is not loaded leaves the current user's root in place.
    options.arguments = L"/sid:S-1-5-21-1-2-3-4242 go";
    out = RunWizard(options);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(ReadHtmlEditor(KEY_WOW64_32KEY), 1u);
}

TEST_F(InstallerTest, BoundedSettingAndRegistryTexts) {
    // A title of exactly 100 bytes (50 double-byte characters) keeps 49 characters, never half
    // of one; an UninstallString of 260 bytes stored without its zero still names the folder.
    BuildHost({});
    // Fifty 'あ' characters make the 100-byte title in a double-byte code page; withTitles false
    // writes no English title, so everything is in Japanese.
    std::wstring title(50, L'あ');
    PutPackageFile(L"one.txt", "1");
    WriteSettingFile({{L"Title", title}, {L"Folder", L"PmHtmlEdit"}, {L"1", L"one.txt"}}, false);
    std::wstring command = Host32() + L"Uninstall.exe";
    // This pads the command to exactly 260 characters; it requires Host32() plus "Uninstall.exe"
    // to be shorter than 260, since the count is 260 minus its length.
    command.append(260 - command.size(), L'u');
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellimor", 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    // The byte count covers the 260 characters only, so the stored value has no terminating zero.
    RegSetValueExW(key, L"UninstallString", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(command.data()),
                   static_cast<DWORD>(command.size() * sizeof(wchar_t)));  // no zero
    RegCloseKey(key);
    WizardOptions options;
    // The picture names record which system code page drew the pages.
    options.shotPrefix = GetACP() == 932 ? L"wizard-japanese-cp932" : L"wizard-japanese-cp1252";
    WizardOutcome out = RunWizard(options);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(ReadFileBytes(Host32() + L"one.txt"), "1");
    ASSERT_EQ(out.boxes.size(), 1u);
    // No English title: Japanese everywhere, on either system code page. Away from code page
    // 932 the wizard's texts reach their windows through the wide bridge.
    EXPECT_EQ(out.Lines("bridge "),
              std::vector<std::string>{GetACP() == 932 ? "bridge ansi" : "bridge wide"});
    EXPECT_EQ(out.title, L"HTMLメール編集アドイン for Orvaneメール(32bit/64bit)のインストール");
    EXPECT_EQ(out.label32, L"32bit版を " + Host32() + L" にインストール");
    EXPECT_EQ(out.copyText, L"インストールが完了しました。");
    EXPECT_EQ(out.boxes[0].text,
              L"Orvaneメールを起動して「全般的な設定・メール表示」の所を参照ください。");
    // The caption keeps 49 of the 50 characters: 98 bytes, one short of the 100-byte limit, rather
    // than half of the last character.
    EXPECT_EQ(out.boxes[0].caption, std::wstring(49, L'あ'));
}

TEST_F(InstallerTest, EachFailureBoxIsAnsweredAsTheUserChose) {
    // One run whose entries each meet a different failure; the boxes come in list order and
    // each answer does what its button says. The remaining entries are still carried out.
    BuildHost({});
    PutPackageFile(L"a.txt", "a");
    PutPackageFile(L"x86\\PmHtmlEdit.dll", "new editor");
    const std::wstring held = Host32() + L"held.txt";
    const std::wstring notes = Host32() + L"notes.txt";
    const std::wstring library = Host32() + L"PmHtmlEdit.dll";
    WriteFileBytes(held, "held");
    WriteFileBytes(notes, "notes in use");
    WriteFileBytes(library, "old editor, loaded");
    auto holdOpen = [](const std::wstring& path) {
        return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    // Three destinations are held open without sharing: held.txt for the deletion, notes.txt and
    // the library for the copies over them.
    HANDLE heldHandle = holdOpen(held), notesHandle = holdOpen(notes);
    HANDLE libraryHandle = holdOpen(library);
    ASSERT_NE(heldHandle, INVALID_HANDLE_VALUE);
    ASSERT_NE(notesHandle, INVALID_HANDLE_VALUE);
    ASSERT_NE(libraryHandle, INVALID_HANDLE_VALUE);
    // The folder a name Windows refuses would make, and the code it refuses it with.
    const std::wstring badFolder = Host32() + L"bad<name";
    ASSERT_FALSE(CreateDirectoryW(badFolder.c_str(), nullptr));
    const DWORD badFolderError = GetLastError();
    WriteSettingFile({{L"1", L",held.txt"},
                      {L"2", L"missing.dll,missing.dll"},
                      {L"3", L"a.txt,bad<name\\a.txt"},
                      {L"4", L"a.txt,notes.txt"},
                      {L"5", L"x86\\PmHtmlEdit.dll,PmHtmlEdit.dll"},
                      {L"6", L"a.txt,after.txt"}});

    const std::wstring inUse = L(L" は他で使用中のため上書きできません。",
                                 L" - This file cannot be overwritten because it is being used by "
                                 L"another program.");
    const std::wstring advice =
        L(L"\n\nインストール対象ソフトウェアが完全に終了できてない可能性が高いです。Windowsを再起"
          L"動してからインストールし直すことをお勧めします。",
          L"\n\nIt is highly possible that Target software has not been completely terminated. "
          L"Please restart Windows and then reinstall.");
    // Abort, Retry and Ignore, the buttons of most failure boxes; the missing source's copy box
    // offers Retry and Cancel instead.
    const std::set<int> ari = {IDABORT, IDRETRY, IDIGNORE};
    struct Expected {
        std::wstring text;
        std::set<int> buttons;
        int answer;
    };
    // One row for each box in order, with its text, buttons and the answer to give: Ignore keeps
    // held.txt, Cancel gives up missing.dll with error code 2, Abort gives up the bad folder,
    // Ignore leaves notes.txt, and Retry is given twice for the library.
    const std::vector<Expected> expected = {
        {held + L(L"の削除に失敗しました。", L" - Failed to delete."), ari, IDIGNORE},
        {L(L"", L"Failed to copy ") + PackageFolder() +
             L(L"missing.dll のコピーに失敗しました。エラーコード = 2\n\nコピー先=",
               L"missing.dll. error code = 2\n\nCopy destination = ") +
             Host32() + L"missing.dll",
         {IDRETRY, IDCANCEL},
         IDCANCEL},
        {badFolder +
             L(L" のフォルダ作成に失敗しました。エラーコード=",
               L" Folder creation failed, "
               L"error code=") +
             std::to_wstring(badFolderError),
         ari, IDABORT},
        {notes + inUse, ari, IDIGNORE},            // not a program file: no restart advice
        {library + inUse + advice, ari, IDRETRY},  // still held: asked again
        {library + inUse + advice, ari, IDRETRY},  // released before this answer: copied
    };
    size_t asked = 0;
    WizardOptions options;
    // asked counts the boxes answered so far; at the sixth box, the library's second, the handle
    // is closed before Retry is returned, so that retry succeeds; every box past the table, the
    // Finish message, gets OK.
    options.answer = [&](const ForeignBox&) {
        if (asked == 5) {
            CloseHandle(libraryHandle);
            // Marking the handle invalid keeps the cleanup below from closing it a second time.
            libraryHandle = INVALID_HANDLE_VALUE;
        }
        return asked < expected.size() ? expected[asked++].answer : IDOK;
    };
    WizardOutcome out = RunWizard(options);
    CloseHandle(heldHandle);
    CloseHandle(notesHandle);
    if (libraryHandle != INVALID_HANDLE_VALUE) CloseHandle(libraryHandle);
    ASSERT_TRUE(out.finished) << out.output;

    // One box more than the table: the Finish message after the six failure boxes.
    ASSERT_EQ(out.boxes.size(), expected.size() + 1) << out.output;  // and the Finish message
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.boxes[i].text, expected[i].text);
        EXPECT_EQ(out.boxes[i].buttons, expected[i].buttons);
        EXPECT_EQ(out.boxes[i].pressed, expected[i].answer);
    }
    // The deletion box's default button is Ignore, and the table's first row is that box.
    EXPECT_EQ(out.boxes[0].defaultButton, IDIGNORE);  // a deletion's box offers Ignore first
    EXPECT_EQ(ReadFileBytes(held), "held");
    EXPECT_FALSE(Exists(Host32() + L"missing.dll"));
    EXPECT_FALSE(Exists(badFolder + L"\\a.txt"));
    EXPECT_EQ(ReadFileBytes(notes), "notes in use");
    EXPECT_EQ(ReadFileBytes(library), "new editor");
    // after.txt, listed after every failure, is still copied.
    EXPECT_EQ(ReadFileBytes(Host32() + L"after.txt"), "a");
    // The copy and the folder were given up: the final text reports the failure.
    EXPECT_EQ(out.copyText,
              L(L"インストール中にエラーが発生しました。Windowsを再起動してもう一度インストールし"
                L"なおすことをお勧めします。",
                L"Failed to install. Please restart Windows and try to install again."));
    // Exit code 4 goes with a run that reached Finish after giving up some entries.
    EXPECT_EQ(out.exitCode, 4);
}

// The four templates are read from the installer's resources without running it; two use the
// Japanese font and two the English one, as listed below.
TEST(InstallerDialogs, PagesHaveTheirSizesAndFonts) {
    // The wizard's four page templates as built into the installer: size in dialog units, and
    // the font the page asks for (ＭＳ Ｐゴシック in Japanese, Yu Gothic UI in English, 9 pt).
    struct Page {
        int id;
        short width, height;
        const wchar_t* face;
    };
    const Page pages[] = {{113, 239, 101, L"ＭＳ Ｐゴシック"},
                          {103, 227, 95, L"ＭＳ Ｐゴシック"},
                          {213, 239, 101, L"Yu Gothic UI"},
                          {203, 227, 95, L"Yu Gothic UI"}};
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring installer = own;
    // The installer is expected beside the test program; rfind keeps the backslash so the name
    // joins on directly.
    installer = installer.substr(0, installer.rfind(L'\\') + 1) + L"PmHtmlViewInst.exe";
    // Loaded as a data file, so only its resources are mapped and none of its code runs.
    HMODULE module = LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    for (const Page& page : pages) {
        SCOPED_TRACE(page.id);
        HRSRC found =
            FindResourceW(module, MAKEINTRESOURCEW(page.id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
        ASSERT_TRUE(found);
        const auto* words = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
        ASSERT_TRUE(words);
        // A second word of 0xFFFF is the extended template's signature, which fixes the word
        // offsets read below.
        ASSERT_EQ(words[1], 0xFFFF);  // an extended template
        // dlgVer, signature, helpID (2), exStyle (2), style (2), cDlgItems, x, y, cx, cy
        const DWORD style = words[6] | (static_cast<DWORD>(words[7]) << 16);
        EXPECT_TRUE(style & DS_SETFONT);
        EXPECT_EQ(static_cast<short>(words[11]), page.width);
        EXPECT_EQ(static_cast<short>(words[12]), page.height);
        const WORD* p = words + 13;
        // A menu or class entry is either 0xFFFF followed by a one-word ordinal, two words in all,
        // or a string ending in a zero word.
        auto skipNameOrOrdinal = [&p] {
            if (*p == 0xFFFF) {
                p += 2;
            } else {
                while (*p++) {
                }
            }
        };
        skipNameOrOrdinal();  // menu
        skipNameOrOrdinal();  // class
        // The caption is always a string, so the loop stops just past its zero.
        while (*p++) {        // caption
        }
        // After the caption come the point size, the weight, one word holding italic and character
        // set, and then the face name, which therefore starts three words in.
        EXPECT_EQ(p[0], 9);  // points
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(p + 3)), page.face);
    }
    FreeLibrary(module);
}
