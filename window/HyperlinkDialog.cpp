/*
 * Shows a modal dialog that edits a URL held in the caller's std::wstring. The string's address
 * comes in as the dialog parameter, is kept in DWLP_USER at WM_INITDIALOG, and is written back
 * only on OK; cancelling leaves it as it was. InitialLinkUrl supplies the starting text from a
 * selected web address. A message box in the user's language asks for a selection first.
 */
#include "window/HyperlinkDialog.h"

#include "platform/Barrier.h"
#include "process/ProcessState.h"
#include "resources/HyperlinkDialogIds.h"

namespace {

// Both the edit's limit and the read buffer (one more for the terminator). InitialLinkUrl cuts to
// the same length, so the starting text always fits the edit.
constexpr int kUrlLimit = 2047;

void OnInit(HWND dialog, LPARAM param) {
    // Kept so that OnOk, which runs on a later message, can reach the caller's string.
    SetWindowLongPtrW(dialog, DWLP_USER, param);
    const std::wstring* url = reinterpret_cast<const std::wstring*>(param);
    SendDlgItemMessageW(dialog, IDC_HYPERLINK_URL, EM_LIMITTEXT, kUrlLimit, 0);
    SetDlgItemTextW(dialog, IDC_HYPERLINK_URL, url->c_str());
}

void OnOk(HWND dialog) {
    std::wstring* url = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(dialog, DWLP_USER));
    wchar_t text[kUrlLimit + 1] = {};
    GetDlgItemTextW(dialog, IDC_HYPERLINK_URL, text, kUrlLimit + 1);
    if (url) *url = text;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK HyperlinkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("HyperlinkProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            // Returning TRUE lets the dialog manager set the default focus.
            case WM_INITDIALOG: return OnInit(dialog, lParam), TRUE;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) return OnOk(dialog), TRUE;
                if (LOWORD(wParam) == IDCANCEL) return EndDialog(dialog, IDCANCEL), TRUE;
                return FALSE;
            default: return FALSE;
        }
    });
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t length = wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

}  // namespace

std::wstring InitialLinkUrl(const std::wstring& selected) {
    if (StartsWithNoCase(selected, L"http://") || StartsWithNoCase(selected, L"https://"))
        return selected.substr(0, kUrlLimit);
    return {};
}

bool AskHyperlink(HWND owner, std::wstring* url) {
    const INT_PTR result =
        DialogBoxParamW(DialogModule(IDD_HYPERLINK), MAKEINTRESOURCEW(IDD_HYPERLINK), owner,
                        HyperlinkProc, reinterpret_cast<LPARAM>(url));
    return result == IDOK;
}

void ShowSelectLinkTargetMessage() {
    // englishTexts picks the English message; otherwise the Japanese text is shown.
    const wchar_t* text = Process().englishTexts
                              ? L"Please select the target string before setting the hyperlink."
                              : L"ハイパーリンクを設定する前に、対象の文字列を選択してください。";
    MessageBoxW(GetActiveWindow(), text, Process().applicationTitle, MB_OK | MB_ICONERROR);
}
