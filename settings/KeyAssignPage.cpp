/*
 * Shows each assignable command with its key in a list and lets the user change the selected
 * entry's key, modifiers and on/off state. Every change to those controls is packed into a 16-bit
 * value and written straight into Settings().keyAssign, and then that entry's list line is
 * rebuilt. Selecting an entry reads its value back into the controls. A small PageState is
 * allocated behind DWLP_USER on WM_INITDIALOG and freed on WM_DESTROY. On PSN_APPLY the page warns
 * if any enabled key has neither Ctrl nor Alt, and it accepts the apply either way.
 */
#include "settings/KeyAssignPage.h"

#include <memory>

#include "platform/Barrier.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "resources/KeyAssignPageIds.h"
#include "process/Help.h"
#include "window/KeyAssign.h"

namespace {

// The keys the page offers, in the order of its list; 0 is "none".
constexpr UINT kOfferedKeys[] = {
    0,         '0',       '1',      '2',      '3',      '4',          '5',           '6',
    '7',       '8',       '9',      'A',      'B',      'C',          'D',           'E',
    'F',       'G',       'H',      'I',      'J',      'K',          'L',           'M',
    'N',       'O',       'P',      'Q',      'R',      'S',          'T',           'U',
    'V',       'W',       'X',      'Y',      'Z',      VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_4,
    VK_OEM_5,  VK_OEM_6,  VK_OEM_7, VK_OEM_2, VK_SPACE, VK_DELETE,    VK_BACK,       VK_INSERT,
    VK_RETURN, VK_ESCAPE, VK_HOME,  VK_END,   VK_TAB,   VK_OEM_PLUS,  VK_OEM_1,      VK_OEM_3,
    VK_LEFT,   VK_UP,     VK_RIGHT, VK_DOWN,  VK_PRIOR, VK_NEXT,      VK_F1,         VK_F2,
    VK_F3,     VK_F4,     VK_F5,    VK_F6,    VK_F7,    VK_F8,        VK_F9,         VK_F10,
    VK_F11,    VK_F12,
};
// The controls that are greyed together when an entry is off. IDC_KEY_ENABLED is not among them,
// so the user can always switch the entry back on.
constexpr int kKeyControls[] = {IDC_KEY_LABEL, IDC_KEY_CHOICE, IDC_KEY_SHIFT, IDC_KEY_CTRL,
                                IDC_KEY_ALT};

// What the page keeps while it lives.
struct PageState {
    // Set only while OnApply's message box is open, so another PSN_APPLY reaching the page during
    // that box's message loop opens no second box.
    bool applying = false;  // an apply's warning box is open
};

PageState* StateOf(HWND page) {
    // Null before OnInitDialog stores the state and after OnDestroy clears it, so callers must
    // check it.
    return reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void Check(HWND page, int id, bool on) {
    CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

int SelectedEntry(HWND page) {
    const LRESULT entry = SendDlgItemMessageW(page, IDC_KEY_COMMANDS, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives LB_ERR (-1) when nothing is selected. Indexes past the table also become
    // -1, so a caller that checks for >= 0 can index keyAssign directly.
    return entry >= 0 && entry < kKeyAssignCount ? static_cast<int>(entry) : -1;
}

std::wstring ListEntry(int entry) {
    // The tab separator puts the key name in the column that SetTabStop places.
    return CommandListEntry(AssignableCommand(entry), KeyNameSeparator::Tab);
}

// One tab stop at two thirds of the list's width, in the dialog units the list box counts in
// at the window's DPI.
void SetTabStop(HWND page) {
    HWND list = GetDlgItem(page, IDC_KEY_COMMANDS);
    RECT client{};
    GetClientRect(list, &client);
    // Example: a list 300 pixels wide gives a width of 200. A base unit of 8 at system DPI 96 and
    // window DPI 144 becomes 8*144/96 = 12. The stop is then 200*4/12 = 66, since tab stops count
    // quarter base units.
    const int width = (client.right - client.left) * 2 / 3;
    const int systemDpi = WindowDpi(0);
    const int windowDpi = WindowDpi(reinterpret_cast<uintptr_t>(list));
    const int baseUnit =
        LOWORD(GetDialogBaseUnits()) * windowDpi / (systemDpi > 0 ? systemDpi : 96);
    int stop = width * 4 / (baseUnit > 0 ? baseUnit : 1);
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    // Lines that are already drawn are repainted with the new stop.
    InvalidateRect(list, nullptr, TRUE);
}

void EnableKeyControls(HWND page, bool on) {
    for (int id : kKeyControls) EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE);
}

void ShowValue(HWND page, int entry) {
    const uint16_t value = Settings().keyAssign[entry];
    // A value of 0 means unassigned and shows as off. kKeyOff keeps the key but turns the entry
    // off.
    const UINT key = value & kKeyCodeMask;
    const bool on = value != 0 && !(value & kKeyOff);
    Check(page, IDC_KEY_ENABLED, on);
    int choice = 0;
    // The scan starts at 1 because index 0 is "none". Example: key 'A' is found at index 11. A key
    // that is not offered leaves choice 0, so it shows as "none".
    for (int i = 1; key != 0 && i < static_cast<int>(std::size(kOfferedKeys)); ++i)
        if (kOfferedKeys[i] == key) choice = i;
    SendDlgItemMessageW(page, IDC_KEY_CHOICE, CB_SETCURSEL, choice, 0);
    Check(page, IDC_KEY_SHIFT, key != 0 && (value & kKeyShift));
    // With no key, Ctrl shows ticked. A key picked next is stored by StoreValue with Ctrl unless
    // the user clears it.
    Check(page, IDC_KEY_CTRL, key == 0 || (value & kKeyCtrl));
    Check(page, IDC_KEY_ALT, key != 0 && (value & kKeyAlt));
    EnableKeyControls(page, on);
}

void RewriteEntry(HWND page, int entry) {
    HWND list = GetDlgItem(page, IDC_KEY_COMMANDS);
    // List boxes have no message that replaces an item's text, so the line is deleted and inserted
    // again at the same index.
    SendMessageW(list, LB_DELETESTRING, entry, 0);
    SendMessageW(list, LB_INSERTSTRING, entry, reinterpret_cast<LPARAM>(ListEntry(entry).c_str()));
    // The selection is set again because deleting the item removed it.
    SendMessageW(list, LB_SETCURSEL, entry, 0);
}

// The controls' value goes into the table at once.
void StoreValue(HWND page) {
    const int entry = SelectedEntry(page);
    if (entry < 0) return;
    const LRESULT choice = SendDlgItemMessageW(page, IDC_KEY_CHOICE, CB_GETCURSEL, 0, 0);
    // CB_ERR or an index outside the table counts as no key.
    const UINT key = choice > 0 && choice < static_cast<LRESULT>(std::size(kOfferedKeys))
                         ? kOfferedKeys[choice]
                         : 0;
    const bool on = Checked(page, IDC_KEY_ENABLED);
    uint16_t value = static_cast<uint16_t>(key);
    // Modifiers are kept only together with a key, so an unassigned entry is stored as 0, or as
    // kKeyOff alone.
    if (key != 0) {
        if (Checked(page, IDC_KEY_SHIFT)) value |= kKeyShift;
        if (Checked(page, IDC_KEY_CTRL)) value |= kKeyCtrl;
        if (Checked(page, IDC_KEY_ALT)) value |= kKeyAlt;
    }
    // Example: 'A' with Ctrl ticked and the enable box clear is stored as 'A' | kKeyCtrl |
    // kKeyOff.
    if (!on) value |= kKeyOff;
    // The value is written now, not on apply. ShowSettingsSheet restores the whole record when the
    // sheet is cancelled.
    Settings().keyAssign[entry] = value;
    RewriteEntry(page, entry);
    EnableKeyControls(page, on);
}

void FillKeyChoice(HWND page) {
    HWND combo = GetDlgItem(page, IDC_KEY_CHOICE);
    if (auto attach = HostService<PmFnAttachWindow>(PmSvcAttachListCombo)) attach(combo);
    for (UINT key : kOfferedKeys) {
        // Items are added in the order of kOfferedKeys, so combo index i means kOfferedKeys[i].
        // ShowValue and StoreValue both depend on this.
        const std::wstring name =
            key == 0 ? std::wstring(Process().englishTexts ? L"none" : L"なし") : KeyCodeName(key);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

INT_PTR OnInitDialog(HWND page) {
    // The state is attached before anything else, so StateOf is valid for every later message.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(new PageState));
    SetTabStop(page);
    HWND list = GetDlgItem(page, IDC_KEY_COMMANDS);
    for (int entry = 0; entry < kKeyAssignCount; ++entry)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ListEntry(entry).c_str()));
    FillKeyChoice(page);
    // The first entry is selected and shown, so the controls never start without an entry behind
    // them.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    ShowValue(page, 0);
    // Returning TRUE lets the dialog manager set the default focus.
    return TRUE;
}

INT_PTR OnDestroy(HWND page) {
    delete StateOf(page);
    // Clearing the slot makes a later StateOf return null instead of a freed pointer.
    SetWindowLongPtrW(page, DWLP_USER, 0);
    return FALSE;
}

INT_PTR OnCommand(HWND page, WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // A selection change only reads values into the controls. It writes nothing.
    if (id == IDC_KEY_COMMANDS && code == LBN_SELCHANGE) {
        const int entry = SelectedEntry(page);
        if (entry >= 0) ShowValue(page, entry);
        return TRUE;
    }
    if (id == IDC_KEY_CHOICE && code == CBN_SELCHANGE) return StoreValue(page), TRUE;
    // The ids from IDC_KEY_SHIFT to IDC_KEY_ALT are treated as one range that includes
    // IDC_KEY_CTRL.
    if ((id == IDC_KEY_ENABLED || (id >= IDC_KEY_SHIFT && id <= IDC_KEY_ALT)) && code == BN_CLICKED)
        return StoreValue(page), TRUE;
    return FALSE;
}

bool HasIgnoredKey() {
    for (uint16_t value : Settings().keyAssign) {
        // Example: 'A' | kKeyShift counts here, 'A' | kKeyOff does not, and 0 does not.
        if ((value & kKeyCodeMask) != 0 && !(value & kKeyOff) && !(value & (kKeyCtrl | kKeyAlt)))
            return true;
    }
    return false;
}

// Keys without Ctrl or Alt stay in the table but never run anything: the user is told once
// per apply.
void OnApply(HWND page) {
    PageState* state = StateOf(page);
    // The box is skipped when the state is already gone or a box is already open.
    if (HasIgnoredKey() && state && !state->applying) {
        state->applying = true;
        const wchar_t* text =
            Process().englishTexts
                ? L"Key assignments that do not combine Ctrl and Alt will be ignored."
                : L"CtrlもAltも組み合わせてないキー割り当ては無効扱いになります。";
        MessageBoxW(page, text, Process().applicationTitle, MB_OK | MB_ICONERROR);
        state->applying = false;
    }
    // The apply always succeeds, so the warning never keeps the sheet open.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
}

INT_PTR OnNotify(HWND page, LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
        case PSN_APPLY: return OnApply(page), TRUE;
        case PSN_HELP: return ShowHelp(kHelpKeys), TRUE;
        default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK KeyAssignPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("KeyAssignPageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInitDialog(page);
            case WM_COMMAND: return OnCommand(page, wParam);
            case WM_NOTIFY: return OnNotify(page, lParam);
            // The tab stop is recomputed after a DPI change, because the base unit scales with the
            // window DPI.
            case WM_DPICHANGED_AFTERPARENT: return SetTabStop(page), FALSE;
            case WM_DESTROY: return OnDestroy(page);
            default: return FALSE;
        }
    });
}

// Builds a sheet page like the ones RunSheet builds, but with lParam left zero. The procedure
// reads only Settings().
PROPSHEETPAGEW KeyAssignPageTemplate() {
    PROPSHEETPAGEW sheetPage{};
    sheetPage.dwSize = sizeof sheetPage;
    sheetPage.dwFlags = PSP_HASHELP;
    sheetPage.hInstance = DialogModule(IDD_KEY_ASSIGN);
    sheetPage.pszTemplate = MAKEINTRESOURCEW(IDD_KEY_ASSIGN);
    sheetPage.pfnDlgProc = KeyAssignPageProc;
    return sheetPage;
}
