/*
 * Helpers that work a property sheet owned by another thread. Every query and command goes through
 * `Send`, which waits at most 5 s and returns 0 on timeout or failure, so a stuck sheet yields
 * zero answers instead of a hang. A zero answer cannot be told apart from a failure. The sheet is
 * found by polling for a shown dialog that carries the tab control id. Control helpers look items
 * up on the page handle that ShowPage or CurrentPage returned.
 */
#include "testhost/SheetControls.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "testhost/DialogDriver.h"

namespace sheet {

namespace {
constexpr UINT kSendTimeoutMs = 5000;
}

HWND FindSheet(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND found = FindShownDialog(kTabControlId);
        // Unsigned tick subtraction still measures elapsed time across a GetTickCount wrap. With
        // timeoutMs 0 the dialog is looked for only once; otherwise it is rechecked every 10 ms.
        if (found || GetTickCount() - start >= timeoutMs) return found;
        Sleep(10);
    }
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result))
        return 0;
    return static_cast<LRESULT>(result);
}

HWND ShowPage(HWND sheet, int index) {
    // PSM_SETCURSEL answers nonzero on success, so both a refusal and a timeout give null here.
    if (!Send(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0)) return nullptr;
    return CurrentPage(sheet);
}

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(Send(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int CurrentIndex(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(Send(sheet, PSM_GETTABCONTROL, 0, 0));
    // -1 when the sheet gives no tab control.
    return tab ? static_cast<int>(Send(tab, TCM_GETCURSEL, 0, 0)) : -1;
}

void Click(HWND page, int id) { Send(GetDlgItem(page, id), BM_CLICK, 0, 0); }

bool Checked(HWND page, int id) {
    return Send(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetText(HWND page, int id, const std::wstring& text) {
    Send(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring Text(HWND window) {
    if (!window) return {};
    const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
    // One more than the length, to hold the terminator. A timed-out length query gives 0 and thus
    // an empty string; text longer than the buffer is truncated by WM_GETTEXT.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

std::wstring Text(HWND page, int id) { return Text(GetDlgItem(page, id)); }

void Choose(HWND page, int id, int item) {
    HWND combo = GetDlgItem(page, id);
    Send(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE itself, so the page is sent the WM_COMMAND the combo
    // would send after a user's choice, letting the page react.
    Send(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

std::wstring Chosen(HWND page, int id) {
    HWND combo = GetDlgItem(page, id);
    const LRESULT item = Send(combo, CB_GETCURSEL, 0, 0);
    // CB_ERR (-1) means nothing is chosen.
    if (item < 0) return {};
    const LRESULT length = Send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    // A negative (error) length is clamped to 0, so the buffer holds at least the terminator.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    Send(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void Press(HWND sheet, int button) {
    // Posted rather than sent: OK or Cancel ends the modal sheet, and a sent message would block
    // the caller until that handling finished.
    PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(sheet, button)));
}

}  // namespace sheet
