// Uninstall: removing what the setting file installed, with the settings kept.
//
// "R": asks, copies the installer into the temporary folder and starts that copy with "x", a
// space and the path it was started from (so the copy reads the first installer's setting file
// and the first installer itself can be deleted).
// "x": for each host flavour found, removes every file the list installed into that host's
// folder, switches the editor off in that flavour's registry view and reports what it did. It
// leaves the user's settings (the editor's own key) alone, and files the list put into the
// Windows or system folder, which other programs may share, and deletion entries.
#include <windows.h>

#include <string>
#include <vector>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "text/WideText.h"

int AskAndStartUninstall() {
    const InstallerState& s = Installer();
    std::string question = Caption() + Say(L"を削除します。", L" - Uninstall");
    if (InstallerBox(nullptr, question, Caption(), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return 2;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::string tempFolder = Text(temp);
    std::string copy = tempFolder + s.fileName;
    WIDETEXT from(s.ownPath), to(copy.c_str());
    // Only a fresh copy is started: when copying fails, whatever program already has that name
    // in the temporary folder (an older installer, say) must not run in its place.
    HINSTANCE started = nullptr;
    if (CopyFileW(from, to, FALSE)) {
        std::string parameters = std::string("x ") + s.ownPath;
        started = InstBridge().ShellExecute(nullptr, "open", copy.c_str(), parameters.c_str(),
                                            tempFolder.c_str(), SW_SHOWNORMAL);
    }
    Trace(Format("uninstall-copy %s %d", copy.c_str(),
                 static_cast<int>(reinterpret_cast<INT_PTR>(started))));
    if (reinterpret_cast<INT_PTR>(started) < 32) {
        InstallerBox(nullptr,
                     Say(L"アンインストール用プログラムの起動に失敗しました。手動で削除してください。",
                         L"Failed to launch uninstall program. Please delete it manually."),
                     Caption(), MB_ICONERROR);
        return 5;
    }
    return 0;
}

int RunUninstall() {
    InstallerState& s = Installer();
    std::vector<std::string> removed, failed;
    bool switchedOff = false;
    for (int f = kFlavour32; f < kFlavourCount; ++f) {
        if (!s.hostFolder[f][0]) continue;
        s.selected[f] = true;
        for (int i = 1; i <= s.entryCount; ++i) {
            ListEntry entry = ParseEntry(ReadEntry(i).c_str());
            if (entry.deletion || entry.flavour != f) continue;
            if (entry.base != ListEntry::kHost32 && entry.base != ListEntry::kHost64) continue;
            if (!StaysInside(entry.relative)) continue;
            WIDETEXT path(entry.destination.c_str());
            DWORD attributes = GetFileAttributesW(path);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
            if (DeleteFileW(path)) {
                Trace("removed " + entry.destination);
                removed.push_back(entry.destination);
            } else {
                Trace("not-removed " + entry.destination);
                failed.push_back(entry.destination);
            }
        }
        if (SwitchEditorOff(static_cast<Flavour>(f))) switchedOff = true;
    }

    std::string report;
    UINT icon = MB_ICONINFORMATION;
    if (removed.empty() && failed.empty() && !switchedOff) {
        report = Say(L"削除するものはありませんでした。インストールされたファイルは見つかりません。",
                     L"Nothing to uninstall: no installed file was found.");
    } else {
        if (!removed.empty()) {
            report += Say(L"次のファイルを削除しました:", L"Removed these files:");
            for (const std::string& path : removed) report += "\n" + path;
        }
        if (!failed.empty()) {
            if (!report.empty()) report += "\n\n";
            report += Say(L"次のファイルは使用中のため削除できませんでした。Windowsを再起動してから"
                          L"もう一度削除してください:",
                          L"These files could not be removed because they are in use. Please "
                          L"restart Windows and uninstall again:");
            for (const std::string& path : failed) report += "\n" + path;
            icon = MB_ICONWARNING;
        }
        if (switchedOff) {
            if (!report.empty()) report += "\n\n";
            report += Say(L"HTMLメール編集アドインを無効にしました。",
                          L"The HTML mail editor was switched off.");
        }
    }
    InstallerBox(nullptr, report, Caption(), MB_OK | icon);
    return failed.empty() ? 0 : 6;
}
