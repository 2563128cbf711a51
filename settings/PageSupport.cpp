/*
 * Shared helpers for the settings pages. They pick texts by interface language and convert control
 * texts between UTF-16 and extended Shift_JIS. They also map check boxes to bits, fill combo boxes
 * through the host's list-combo service, and answer PSN_APPLY and PSN_HELP.
 */
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "settings/PageSupport.h"

#include <string>
#include <vector>

#include "process/ProcessState.h"
#include "process/Help.h"
#include "text/ExtSjis.h"

const wchar_t* PageText(const wchar_t* japanese, const wchar_t* english) {
    return Process().englishTexts ? english : japanese;
}

int ReadControlText(HWND control, char* destination, int size, int maxUnits) {
    if (size <= 0) return 0;
    // One extra unit holds GetWindowTextW's terminating zero.
    std::vector<wchar_t> wide(static_cast<size_t>(maxUnits) + 1, L'\0');
    const int units = GetWindowTextW(control, wide.data(), maxUnits + 1);
    // Each unit is given four bytes plus a zero, so the whole text converts before CopyTextBounded
    // trims it to size.
    std::vector<char> text(static_cast<size_t>(units) * 4 + 1, '\0');
    *WideToText(text.data(), wide.data(), units) = 0;
    return CopyTextBounded(destination, text.data(), size);
}

void WriteControlText(HWND control, const char* text) {
    const size_t length = strlen(text);
    std::vector<wchar_t> wide(length + 1, L'\0');
    TextToWide(wide.data(), text, static_cast<int>(length) + 1);
    SetWindowTextW(control, wide.data());
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void SetChecked(HWND page, int id, bool on) {
    CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

uint32_t BitFromCheck(HWND page, int id, uint32_t value, uint32_t bit) {
    // Example: value 0b101 with bit 0b010 gives 0b111 when ticked and stays 0b101 when clear.
    return IsChecked(page, id) ? (value | bit) : (value & ~bit);
}

void FillHostCombo(HWND combo, const wchar_t* const* items, int count, int selection) {
    if (auto attach = HostService<PmFnAttachWindow>(PmSvcAttachListCombo)) attach(combo);
    for (int i = 0; i < count; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

INT_PTR AnswerNotification(HWND page, LONG_PTR result) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    // TRUE makes the dialog manager return the DWLP_MSGRESULT value to the sheet.
    return TRUE;
}

INT_PTR AnswerPageNotify(HWND page, const NMHDR* header, int helpTopic, PageApply apply) {
    switch (header->code) {
        // The apply callback returns the answer itself, usually through AnswerNotification.
        case PSN_APPLY: return apply(page);
        case PSN_HELP: return ShowHelp(helpTopic), TRUE;
        default: return FALSE;
    }
}
