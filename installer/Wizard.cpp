// The wizard: a property sheet in wizard mode with the flavour choice
// and the copy page, in the chosen language.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "installer/WizardPages.h"
#include "resources/InstallerIds.h"

void ShowWizard() {
    const bool english = Installer().english;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    PROPSHEETPAGEA pages[2] = {};
    pages[0].dwSize = sizeof pages[0];
    pages[0].hInstance = GetModuleHandleW(nullptr);
    pages[0].pszTemplate = MAKEINTRESOURCEA(english ? IDD_INST_CHOICE_EN : IDD_INST_CHOICE_JA);
    pages[0].pfnDlgProc = ChoicePageProc;
    // Both pages share size and instance; the copy page starts as a copy of the choice page and
    // changes only its template and procedure.
    pages[1] = pages[0];
    pages[1].pszTemplate = MAKEINTRESOURCEA(english ? IDD_INST_COPY_EN : IDD_INST_COPY_JA);
    pages[1].pfnDlgProc = CopyPageProc;

    // The caption is kept in a local string so its pointer stays valid until PropertySheet
    // returns; that call goes through the bridge, so it uses the wide form once the bridge is
    // switched.
    std::string caption = Caption();
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hInstance = pages[0].hInstance;
    header.pszCaption = caption.c_str();
    header.nPages = 2;
    header.ppsp = pages;
    InstBridge().PropertySheet(&header);
}
