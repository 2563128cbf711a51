// Wizard page 1, the flavour choice.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "installer/WizardPages.h"
#include "resources/InstallerIds.h"

namespace {

// Called with the wizard frame, because the page is a child window. For example, a 600-pixel-wide
// frame on a 1920-pixel screen lands at x = 660. Only the position changes; size and Z order are
// kept.
void CentreOnScreen(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A flavour not preselected in the installer state stays unchecked and disabled, so the user can
// never tick it. Only a ticked box gets the label naming its host folder.
void SetUpCheck(HWND page, Flavour flavour) {
    const InstallerState& s = Installer();
    const int id = flavour == kFlavour64 ? IDC_INST_CHECK64 : IDC_INST_CHECK32;
    const bool ticked = s.selected[flavour];
    CheckDlgButton(page, id, ticked ? BST_CHECKED : BST_UNCHECKED);
    if (!ticked) {
        EnableWindow(GetDlgItem(page, id), FALSE);
        return;
    }
    std::string format = flavour == kFlavour64
                             ? Say(L"64bit版を %s にインストール", L"Install 64bit-version to %s")
                             : Say(L"32bit版を %s にインストール", L"Install 32bit-version to %s");
    // The %s in the chosen text is filled with that flavour's host folder.
    InstBridge().SetDlgItemText(page, id, Format(format, s.hostFolder[flavour]).c_str());
}

}  // namespace

INT_PTR CALLBACK ChoicePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    InstallerState& s = Installer();
    switch (message) {
    case WM_INITDIALOG: {
        HWND wizard = GetParent(page);
        CentreOnScreen(wizard);
        SetUpCheck(page, kFlavour32);
        SetUpCheck(page, kFlavour64);
        InstBridge().SetWindowText(
            wizard, Say(L"HTMLメール編集アドイン for Orvaneメール(32bit/64bit)のインストール",
                        L"Installs HTML mail Editor addin for OrvaneMail(32bit/64bit)")
                        .c_str());
        SetForegroundWindow(wizard);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == PSN_SETACTIVE) {
            // Only Next is enabled, because this is the first page and has nothing to go back to.
            PropSheet_SetWizButtons(GetParent(page), PSWIZB_NEXT);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (header->code == PSN_WIZNEXT) {
            // The boxes are read directly because the user may have unticked a preselected flavour
            // since the page was set up.
            bool tick32 = IsDlgButtonChecked(page, IDC_INST_CHECK32) == BST_CHECKED;
            bool tick64 = IsDlgButtonChecked(page, IDC_INST_CHECK64) == BST_CHECKED;
            if (!tick32 && !tick64) {
                InstallerBox(page,
                             Say(L"32bit版か64bit版かどちらか選択してください。",
                                 L"Select either 32-bit version or 64-bit version."),
                             Caption(), MB_ICONERROR);
                // A result of -1 keeps the wizard on this page until at least one flavour is
                // ticked.
                SetWindowLongPtrW(page, DWLP_MSGRESULT, -1);
                return TRUE;
            }
            // The installer state is written only after the check passes, so this page never
            // stores both flavours as unselected.
            s.selected[kFlavour32] = tick32;
            s.selected[kFlavour64] = tick64;
            Trace(Format("selected32 %d selected64 %d", tick32 ? 1 : 0, tick64 ? 1 : 0));
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        // Other notifications are left to the property sheet's default handling.
        return FALSE;
    }
    }
    return FALSE;
}
