// The header fields pane's window: dialog 129 as a child of the editor window, its font, its
// buttons and the notifications of its edits.
#include "window/HeaderPane.h"

#include <commctrl.h>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "process/SystemInfo.h"
#include "platform/Barrier.h"
#include "window/EditorWindow.h"
#include "window/HeaderPaneInternal.h"

namespace {

// The same id is used when ButtonProc is installed on each button and when it is removed at
// WM_NCDESTROY, so RemoveWindowSubclass finds the entry that was added.
constexpr UINT_PTR kButtonSubclassId = 0x484450;

// Linear search of one row-ordered id table. It returns the 0-based row holding id, or -1 when id
// is not in that table, which lets callers tell a button from an edit from any other control.
int RowOfControl(int id, const int (&ids)[kPanePositions]) {
    for (int row = 0; row < kPanePositions; ++row) {
        if (ids[row] == id) return row;
    }
    return -1;
}

// Prefers the host's per-pane font. Failing that, the header-font service is used only when the
// editor window's DPI equals the process's screen DPI. Otherwise null is returned and the edits
// keep the dialog's own font.
HFONT HostPaneFont(HWND pane, const EditorWindow* editor) {
    if (auto paneFont = HostService<PmFnGetPaneFont>(PmSvcGetPaneFont)) return paneFont(pane);
    // The older service knows only the system DPI.
    if (WindowDpi(reinterpret_cast<uintptr_t>(editor->window)) != Process().screenDpi)
        return nullptr;
    auto headerFont = HostService<PmFnGetHeaderFont>(PmSvcGetHeaderFont);
    return headerFont ? headerFont() : nullptr;
}

// All rows are measured from the first edit, so they are taken to share its height and font.
// Example: lfHeight -12 gives lineHeight 12 * 11 / 10 = 13. Without a usable font, an edit 21
// pixels high gives (21 * 8 + 1) / 14 = 12.
void MeasureRows(HWND pane, EditorWindow* editor) {
    HWND first = GetDlgItem(pane, kPaneEditIds[0]);
    RECT rect{};
    GetWindowRect(first, &rect);
    editor->editHeight = rect.bottom - rect.top;
    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(first, WM_GETFONT, 0, 0));
    // GetObjectW must fill the whole LOGFONTW, and a zero lfHeight carries no pixel size, so
    // either case falls back to the estimate.
    if (handle && GetObjectW(handle, sizeof font, &font) == sizeof font && font.lfHeight != 0) {
        const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        editor->lineHeight = height * 11 / 10;
    } else {
        editor->lineHeight = (editor->editHeight * 8 + 1) / 14;
    }
}

// The dialog manager makes a clicked push button the default one; the field next to it takes
// the focus instead.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    return barrier::Run("ButtonProc", LRESULT{}, [&]() -> LRESULT {
        if (message == WM_NCDESTROY) RemoveWindowSubclass(button, ButtonProc, kButtonSubclassId);
        const LRESULT result = DefSubclassProc(button, message, wParam, lParam);
        // The default processing runs first, so the click has completed. Only a left-button
        // release on a button that still exists goes on to reset the style and move the focus.
        if (message != WM_LBUTTONUP || !IsWindow(button)) return result;
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        // Only the type bits are replaced, so the button's other style bits are kept; TRUE redraws
        // it.
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            SendMessageW(button, BM_SETSTYLE, (style & ~BS_TYPEMASK) | BS_PUSHBUTTON, TRUE);
        HWND pane = GetParent(button);
        // The edit on the button's own row takes the focus, unless it is disabled (a folded row)
        // or the button belongs to no row.
        const int row = RowOfControl(GetDlgCtrlID(button), kPaneButtonIds);
        HWND edit = row >= 0 ? GetDlgItem(pane, kPaneEditIds[row]) : nullptr;
        if (edit && IsWindowEnabled(edit)) SetFocus(edit);
        return result;
    });
}

void OnButtonClicked(EditorWindow* editor, int row) {
    // A negative kind means the row has no kind. For a shown kind, the host's picker opens at the
    // button's bottom-right corner in the editor window's client coordinates, and afterwards the
    // row's line count is brought up to date.
    const int kind = PaneStateOf(editor)->kindAt[row];
    if (kind >= 0 && IsKindShown(editor, kind)) {
        HWND button = PaneButton(editor, row);
        RECT rect{};
        GetWindowRect(button, &rect);
        POINT corner{rect.right, rect.bottom};
        ScreenToClient(editor->window, &corner);
        if (auto picker = HostService<PmFnShowHeaderPicker>(PmSvcShowHeaderPicker))
            picker(HeaderKindLabel(kind), corner.x, corner.y);
        UpdateRowLines(editor, row);
        return;
    }
    // Without a shown kind, a click unfolds one more address row. The fourth button unfolds Cc
    // when only To is shown, and the fifth unfolds Bcc when To and Cc are shown. Any other click
    // does nothing.
    if (PaneStateOf(editor)->shownAddressFields == 1 && kPaneButtonIds[row] == IDC_HEADER_BUTTON_3)
        UnfoldAddressRows(editor, 2, false);
    else if (PaneStateOf(editor)->shownAddressFields == 2 && kPaneButtonIds[row] == IDC_HEADER_BUTTON_4)
        UnfoldAddressRows(editor, 3, false);
}

void OnEditNotify(EditorWindow* editor, int row, int code) {
    if (code == EN_SETFOCUS) {
        // currentField is 1-based, so row 0 becomes field 1; 0 is left for the body.
        editor->currentField = row + 1;
        SetAddressFieldFocused(editor, IsAddressKind(PaneStateOf(editor)->kindAt[row]));
    } else if (code == EN_CHANGE) {
        // Writes made by the pane itself set settingText, so only user edits report a header
        // change (0). Every change, from either source, re-measures the row.
        if (!PaneStateOf(editor)->settingText) NotifyModified(0);
        UpdateRowLines(editor, row);
    }
}

INT_PTR OnInitDialog(HWND pane, LPARAM param) {
    // The editor record arrives as the creation parameter passed by CreateHeaderPane. The new
    // state belongs to the window's user data until OnPaneNcDestroy deletes it.
    auto* editor = reinterpret_cast<EditorWindow*>(param);
    // A new pane shows no header until it is filled: the rows of an earlier pane must never be
    // written back from its empty edits.
    auto* state = new HeaderPaneState;
    state->editor = editor;
    SetWindowLongPtrW(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    editor->headerPane = pane;
    GetClientRect(pane, &editor->headerRect);
    // The font is sent only to the edits, without a redraw. It must be in place before MeasureRows
    // reads the first edit's font.
    if (HFONT font = HostPaneFont(pane, editor)) {
        for (int id : kPaneEditIds) SendDlgItemMessageW(pane, id, WM_SETFONT, (WPARAM)font, FALSE);
    }
    MeasureRows(pane, editor);
    // Each pane makes its buttons afresh, so each button is subclassed exactly once, here.
    for (int id : kPaneButtonIds)
        SetWindowSubclass(GetDlgItem(pane, id), ButtonProc, kButtonSubclassId, 0);
    return FALSE;  // the pane takes no focus of its own
}

INT_PTR OnCommand(HWND pane, WPARAM wParam) {
    EditorWindow* editor = PaneRecord(pane);
    // Without an editor record, commands are left to the dialog manager (FALSE).
    if (!editor) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // One id is checked against both tables. Buttons act only on BN_CLICKED, while every
    // notification code from an edit goes to OnEditNotify.
    const int buttonRow = RowOfControl(id, kPaneButtonIds);
    if (buttonRow >= 0 && code == BN_CLICKED) OnButtonClicked(editor, buttonRow);
    const int editRow = RowOfControl(id, kPaneEditIds);
    if (editRow >= 0) OnEditNotify(editor, editRow, code);
    return TRUE;
}

INT_PTR OnPaneSize(HWND pane) {
    EditorWindow* editor = PaneRecord(pane);
    RECT window{};
    GetWindowRect(pane, &window);
    if (!editor || window.right - window.left <= 0) return FALSE;
    GetClientRect(pane, &editor->headerRect);
    // Two points at the editor's DPI, with integer division: 2 * 96 / 72 = 2 pixels, 2 * 144 / 72
    // = 4.
    const int margin = 2 * editor->dpi / 72;
    for (int id : kPaneEditIds) {
        HWND edit = GetDlgItem(pane, id);
        RECT r{};
        GetWindowRect(edit, &r);
        MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&r), 2);
        // The screen rectangle is mapped into pane coordinates, so each edit is stretched until
        // its right edge lies margin pixels inside the pane. Left, top and height are kept, and a
        // negative width is clamped to 0.
        const int width = editor->headerRect.right - margin - r.left;
        SetWindowPos(edit, nullptr, 0, 0, width > 0 ? width : 0, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        // Setting the selection anew makes the edit wrap its text for the new width.
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        SendMessageW(edit, EM_SETSEL, 0, 0);
        SendMessageW(edit, EM_SETSEL, start, end);
    }
    // Line counts are re-measured later through a posted message, only when there is content and
    // the pane is visible.
    if ((editor->documentReady || PaneStateOf(editor)->filled) && IsWindowVisible(pane))
        PostMessageW(pane, kMsgPaneRemeasure, 0, 0);
    return FALSE;
}

INT_PTR OnRemeasure(HWND pane) {
    EditorWindow* editor = PaneRecord(pane);
    // While dpiChanging is set, the pass is skipped.
    if (editor && !editor->dpiChanging) {
        for (int row = 0; row < kPanePositions; ++row) UpdateRowLines(editor, row);
    }
    MSG queued;
    // One more queued remeasure for this pane is removed, so sizes posted in a row lead to fewer
    // passes.
    PeekMessageW(&queued, pane, kMsgPaneRemeasure, kMsgPaneRemeasure, PM_REMOVE);
    return TRUE;
}

INT_PTR OnDpiChangedBeforeParent(HWND pane) {
    // Set before the parent handles the DPI change, so remeasures posted meanwhile skip their
    // pass.
    if (EditorWindow* editor = PaneRecord(pane)) editor->dpiChanging = true;
    return FALSE;
}

// The pane's state goes with it, and the host's helpers with the state.
INT_PTR OnPaneNcDestroy(HWND pane) {
    auto* state = reinterpret_cast<HeaderPaneState*>(GetWindowLongPtrW(pane, GWLP_USERDATA));
    // The user data is cleared before anything is freed, so nothing read from the window
    // afterwards reaches the deleted state.
    SetWindowLongPtrW(pane, GWLP_USERDATA, 0);
    if (!state) return FALSE;
    auto release = HostService<PmFnReleaseAddressHelper>(PmSvcReleaseAddressHelper);
    // Non-null helpers are released only if the host offers the release service; the state is
    // deleted either way.
    for (void* object : state->headerObjects)
        if (object && release) release(object);
    delete state;
    return FALSE;
}

INT_PTR CALLBACK PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("PaneProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            // Unlisted messages return FALSE and get the dialog manager's default processing.
            case WM_INITDIALOG: return OnInitDialog(pane, lParam);
            case WM_COMMAND: return OnCommand(pane, wParam);
            case WM_SIZE: return OnPaneSize(pane);
            case kMsgPaneRemeasure: return OnRemeasure(pane);
            case WM_DPICHANGED_BEFOREPARENT: return OnDpiChangedBeforeParent(pane);
            case WM_NCDESTROY: return OnPaneNcDestroy(pane);
            default: return FALSE;
        }
    });
}

}  // namespace

void NotifyModified(int what) {
    // A host without the service makes this a no-op.
    if (auto modified = HostService<PmFnSetModified>(PmSvcSetModified)) modified(what);
}

void SetAddressFieldFocused(EditorWindow* editor, bool focused) {
    // The host hears only of real changes, with the value inverted: 0 when an address field gains
    // the focus, 1 when it loses it.
    if (editor->addressFieldFocused == focused) return;
    editor->addressFieldFocused = focused;
    if (auto notify = HostService<PmFnNotifyAddressFocus>(PmSvcNotifyAddressFocus))
        notify(focused ? 0 : 1);
}

// The pane window is not destroyed here. The state stays until WM_NCDESTROY, with only its editor
// link cut.
void DetachHeaderPane(EditorWindow* editor) {
    if (!editor->headerPane) return;
    auto* state =
        reinterpret_cast<HeaderPaneState*>(GetWindowLongPtrW(editor->headerPane, GWLP_USERDATA));
    if (state) state->editor = nullptr;
    editor->headerPane = nullptr;
}

HWND CreateHeaderPane(EditorWindow* editor) {
    const LPARAM param = reinterpret_cast<LPARAM>(editor);
    LPCSTR name = MAKEINTRESOURCEA(IDD_HEADER_PANE);
    // The editor pointer rides as the init parameter that OnInitDialog reads back.
    HWND pane =
        Bridge().CreateDialogParam(Process().resourceModule, name, editor->window, PaneProc, param);
    // A resource module without the pane's template: the library's own one.
    if (!pane && Process().resourceModule != LibraryInstance())
        pane = Bridge().CreateDialogParam(LibraryInstance(), name, editor->window, PaneProc, param);
    // headerPane is cleared on failure, so the editor is never left pointing at a pane that was
    // not made.
    if (!pane) {
        editor->headerPane = nullptr;
        return nullptr;
    }
    ShowWindow(pane, SW_SHOW);
    RECT rect{};
    GetWindowRect(pane, &rect);
    // The unfolded height; the fold code restores the pane to it.
    editor->headerHeight = rect.bottom - rect.top;
    return pane;
}
