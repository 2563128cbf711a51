/*
 * Runs the find dialog. ShowFindDialog passes the CEdge as the dialog parameter, and WM_INITDIALOG
 * stores it in DWLP_USER. Every Find or Top press then reads the edit text back and asks that
 * instance to search, until Close ends the modal loop.
 */
#include "edgesub/FindDialog.h"

#include <windows.h>

#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "platform/Barrier.h"

namespace edgesub {

namespace {

constexpr int kMaxFindText = 255;

CEdge* DialogEdge(HWND dialog) {
    // Reads back the instance pointer stored by OnInitDialog.
    return reinterpret_cast<CEdge*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

INT_PTR OnInitDialog(HWND dialog, LPARAM edge) {
    SetWindowLongPtrW(dialog, DWLP_USER, edge);
    return TRUE;
}

INT_PTR OnSearch(HWND dialog, bool fromTop) {
    wchar_t text[kMaxFindText + 1] = {};
    GetDlgItemTextW(dialog, kFindTextEdit, text, kMaxFindText + 1);
    // An empty box searches nothing; GetDlgItemTextW cuts text past 255 characters.
    if (text[0]) DialogEdge(dialog)->Find(text, fromTop);
    return TRUE;
}

INT_PTR OnClose(HWND dialog) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}

INT_PTR OnCommand(HWND dialog, WORD id) {
    switch (id) {
        case IDOK: return OnSearch(dialog, false);
        case kFindTopButton: return OnSearch(dialog, true);
        case IDCANCEL: return OnClose(dialog);
        default: return FALSE;
    }
}

INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("FindDialogProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInitDialog(dialog, lParam);
            case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
            default: return FALSE;
        }
    });
}

}  // namespace

void ShowFindDialog(CEdge* edge) {
    // The English flag chooses which dialog resource loads; the call blocks until the dialog ends.
    int id = State().english ? kFindDialogEnglish : kFindDialogJapanese;
    DialogBoxParamW(State().moduleInstance, MAKEINTRESOURCEW(id), edge->parentWindow,
                    FindDialogProc, reinterpret_cast<LPARAM>(edge));
}

}  // namespace edgesub
