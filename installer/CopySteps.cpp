// The copy steps, one per posted message, with the progress bar.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "resources/InstallerIds.h"

namespace {

// Hides the bar, replaces the page text with the success or failure message from s.error, and
// leaves Finish as the only button.
void Done(HWND page) {
    const InstallerState& s = Installer();
    ShowWindow(GetDlgItem(page, IDC_INST_PROGRESS), SW_HIDE);
    std::string text =
        s.error ? Say(L"インストール中にエラーが発生しました。Windowsを再起動してもう一度インス"
                      L"トールしなおすことをお勧めします。",
                      L"Failed to install. Please restart Windows and try to install again.")
                : Say(L"インストールが完了しました。", L"The installation is complete.");
    InstBridge().SetDlgItemText(page, IDC_INST_COPY_TEXT, text.c_str());
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_FINISH);
    Trace(s.error ? "result error" : "result complete");
}

}  // namespace

// Runs step s.step and advances it: step 0 sets the bar range to 0..n+3, steps 1 and 2 only move
// the bar, steps 3..n+2 carry out entries 1..n, and step n+3 switches the editor on and ends; with
// n = 2, entries run at steps 3 and 4 and the work ends at step 5.
bool RunCopyStep(HWND page) {
    InstallerState& s = Installer();
    const int n = s.entryCount;
    const int step = s.step;
    // Extra IDOK messages after the end do nothing.
    if (step > n + 3) return false;
    HWND progress = GetDlgItem(page, IDC_INST_PROGRESS);
    if (step == 0) {
        SendMessageW(progress, PBM_SETRANGE32, 0, n + 3);
        SendMessageW(progress, PBM_SETPOS, 0, 0);
    } else if (step >= 3 && step <= n + 2) {
        std::string text = ReadEntry(step - 2);
        ListEntry entry = ParseEntry(text.c_str());
        // A failed entry only sets s.error; later entries still run, and entries of an unselected
        // flavour are skipped.
        if (s.selected[entry.flavour]) {
            if (!CarryOut(entry, page)) s.error = true;
        } else {
            Trace(Format("skipped %d %s", step - 2, text.c_str()));
        }
    } else if (step == n + 3) {
        for (int f = kFlavour32; f < kFlavourCount; ++f) {
            if (s.selected[f]) SwitchEditorOn(static_cast<Flavour>(f));
        }
    }
    // Every step, skipped or not, moves the bar by one.
    SendMessageW(progress, PBM_DELTAPOS, 1, 0);
    s.step = step + 1;
    if (step == n + 3) {
        Done(page);
        return false;
    }
    return true;
}
