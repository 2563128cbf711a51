// Folding Cc and Bcc away until the mail has them or the user asks for them.
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace {

constexpr int kCcRow = 3;
constexpr int kBccRow = 4;

void ShowControl(HWND control, bool shown) {
    if (!control) return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, shown ? TRUE : FALSE);
}

void SetButtonText(EditorWindow* editor, int row, const wchar_t* text) {
    if (HWND button = PaneButton(editor, row)) SetWindowTextW(button, text);
}

// The pane back at its full height (headerHeight), keeping its width.
void RestoreFullHeight(EditorWindow* editor) {
    RECT rect{};
    GetWindowRect(editor->headerPane, &rect);
    SetWindowPos(editor->headerPane, nullptr, 0, 0, rect.right - rect.left, editor->headerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

}  // namespace

void ShowAllRows(EditorWindow* editor) {
    if (!editor->headerPane) return;
    for (int row = kCcRow; row <= kBccRow; ++row) {
        ShowControl(PaneButton(editor, row), true);
        ShowControl(PaneEdit(editor, row), true);
    }
    RestoreFullHeight(editor);
}

void FoldAddressRows(EditorWindow* editor) {
    if (!editor->headerPane) return;
    if (PaneStateOf(editor)->shownAddressFields == 1) SetButtonText(editor, kCcRow, L"Cc/Bcc");
    if (PaneStateOf(editor)->shownAddressFields != 3) ShowControl(PaneEdit(editor, kBccRow), false);
    if (PaneStateOf(editor)->shownAddressFields != 1) return;
    ShowControl(PaneButton(editor, kBccRow), false);
    ShowControl(PaneEdit(editor, kCcRow), false);
    // The pane ends where the Bcc row begins: the Cc row keeps only its "Cc/Bcc" button.
    RECT row{};
    GetWindowRect(PaneEdit(editor, kBccRow), &row);
    MapWindowPoints(nullptr, editor->headerPane, reinterpret_cast<POINT*>(&row), 2);
    RECT pane{};
    GetWindowRect(editor->headerPane, &pane);
    SetWindowPos(editor->headerPane, nullptr, 0, 0, pane.right - pane.left, row.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    GetClientRect(editor->headerPane, &editor->headerRect);
    SendMessageW(editor->window, WM_SIZE, SIZE_RESTORED, 1);
}

void UnfoldAddressRows(EditorWindow* editor, int count, bool fromUpdate) {
    if (!editor->headerPane || count <= PaneStateOf(editor)->shownAddressFields || count > 3) return;
    const int before = PaneStateOf(editor)->shownAddressFields;
    const int heightBefore = editor->headerHeight;
    if (before == 1) {
        // An update labels the rows without colons; the user's unfolding labels them as usual.
        SetButtonText(editor, kCcRow, fromUpdate ? L"Cc" : L"Cc:");
        SetButtonText(editor, kBccRow, fromUpdate ? L"Bcc" : L"Bcc:");
        ShowControl(PaneEdit(editor, kCcRow), true);
        ShowControl(PaneButton(editor, kBccRow), true);
        RestoreFullHeight(editor);
    } else if (!fromUpdate) {
        SetButtonText(editor, kBccRow, L"Bcc:");
    }
    if (count == 3) ShowControl(PaneEdit(editor, kBccRow), true);
    PaneStateOf(editor)->shownAddressFields = count;
    bool grown = false;
    if (!fromUpdate) {
        // The user asked for the row: it gets its multi-line start and the focus.
        const int kind = count == 2 ? kKindCc : kKindBcc;
        grown = ApplyMultiLineStart(editor, kind);
        if (HWND edit = PaneEdit(editor, count == 2 ? kCcRow : kBccRow)) SetFocus(edit);
    }
    if (before == 1 || grown || editor->headerHeight != heightBefore)
        RelayoutAfterPaneChange(editor);
}
