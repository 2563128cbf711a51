// The version page (132): the editor's version and two buttons that open the maker's support
// and download pages through the host.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "platform/Barrier.h"
#include "process/ProcessState.h"
#include "process/SystemInfo.h"
#include "resources/SettingsPageIds.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"
#include "settings/VersionText.h"

namespace {

constexpr int kAddressSize = 128;  // bytes of a button's address, as the host receives it

INT_PTR OnInit(HWND page) {
    const FileVersion file = ReadModuleFileVersion(LibraryInstance());
    SetDlgItemTextW(page, IDC_VERSION_TEXT,
                    VersionText(EditorVersionNumber(), file.valid ? file.fourth : 0).c_str());
    return TRUE;
}

// The button's caption is the address.
INT_PTR OnLink(HWND page, int id) {
    char address[kAddressSize] = {};
    ReadControlText(GetDlgItem(page, id), address, kAddressSize, kAddressSize);
    if (auto open = HostService<PmFnOpenUrl>(PmSvcOpenUrl)) open(address);
    return TRUE;
}

INT_PTR OnCommand(HWND page, int id, int code) {
    if (code != BN_CLICKED) return FALSE;
    if (id == IDC_SUPPORT_LINK || id == IDC_DOWNLOAD_LINK) return OnLink(page, id);
    return FALSE;
}

INT_PTR OnApply(HWND page) { return AnswerNotification(page, PSNRET_NOERROR); }

}  // namespace

INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("VersionPageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInit(page);
            case WM_COMMAND: return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
            case WM_NOTIFY:
                return AnswerPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), kHelpVersion,
                                        OnApply);
            default: return FALSE;
        }
    });
}
