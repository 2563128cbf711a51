// Wizard page 2, the copy: a timer starts the steps, each step posts
// the next; Finish shows the closing message and perhaps the help file.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "installer/WizardPages.h"
#include "resources/InstallerIds.h"
#include "text/WideText.h"

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 300;

// Shows the closing instruction first; the help file opens only when showHelp was set during the
// copy, which SwitchEditorOn does when a config key was missing or its switch was not already 1.
void OnFinish(HWND page) {
    const InstallerState& s = Installer();
    InstallerBox(page,
                 Say(L"Orvaneメールを起動して「全般的な設定・メール表示」の所を参照ください。",
                     L"Please launch OrvaneMail and see \"Global settings - Email view\" "
                     L"setting page."),
                 Caption(), MB_ICONINFORMATION);
    if (!s.showHelp) {
        Trace("help none");
        return;
    }
    // The help file comes from the 32-bit host folder when that flavour was selected, else from
    // the 64-bit one; host folders keep their trailing backslash, so the file name is appended
    // directly.
    const char* folder =
        s.selected[kFlavour32] ? s.hostFolder[kFlavour32] : s.hostFolder[kFlavour64];
    WIDETEXT wideFolder(folder);
    SetCurrentDirectoryW(wideFolder);
    std::string help = Format("%sPmHtmlEdit.chm", folder);
    HINSTANCE result = InstBridge().ShellExecute(nullptr, "open", help.c_str(), nullptr, folder,
                                                 SW_SHOWNORMAL);
    // ShellExecute reports through its HINSTANCE, where a value above 32 means success, so the
    // value is logged as a number.
    Trace(Format("help %s %d", help.c_str(), static_cast<int>(reinterpret_cast<INT_PTR>(result))));
}

}  // namespace

// Activation resets step and arms the timer, the timer posts IDOK once, and each IDOK runs one
// RunCopyStep and posts the next IDOK while it returns true, so dialog messages are handled
// between steps.
INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        HWND wizard = GetParent(page);
        if (header->code == PSN_SETACTIVE) {
            // No wizard button and no Cancel while copying; Done later enables Finish alone.
            PropSheet_SetWizButtons(wizard, 0);
            EnableWindow(GetDlgItem(wizard, IDCANCEL), FALSE);
            // Step 0 makes the first RunCopyStep set the progress range.
            Installer().step = 0;
            // One-shot: the WM_TIMER handler kills it and posts the first IDOK, so the steps begin
            // kStartDelayMs after activation.
            SetTimer(page, kStartTimer, kStartDelayMs, nullptr);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (header->code == PSN_WIZFINISH) {
            OnFinish(page);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
            return TRUE;
        }
        if (header->code == PSN_QUERYCANCEL) {
            // Cancel is disabled while copying; Escape must not stop the work half way either.
            bool done = Installer().step > Installer().entryCount + 3;
            // Cancel is refused until step passes entryCount + 3, the value RunCopyStep leaves
            // after its last step; with 5 entries that is step 9.
            SetWindowLongPtrW(page, DWLP_MSGRESULT, done ? FALSE : TRUE);
            return TRUE;
        }
        return FALSE;
    }
    case WM_TIMER:
        if (wParam == kStartTimer) {
            KillTimer(page, kStartTimer);
            PostMessageW(page, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (RunCopyStep(page)) PostMessageW(page, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
