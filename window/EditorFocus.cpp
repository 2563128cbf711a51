// Where the keyboard focus goes: the engine's inner window or the current header field.
#include "process/ProcessState.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// The IE engine's inner window class is searched before the engine library's widget class, so a
// view of the IE engine wins when both are present.
constexpr wchar_t kIeServerClass[] = L"Internet Explorer_Server";
constexpr wchar_t kEngineWidgetClass[] = L"Chrome_WidgetWin_0";

// Edit controls of the header pane's fields, indexed by EditorField.
constexpr int kFieldEditIds[] = {0, 1013, 1018, 1015, 1016, 1017};

// Class names longer than 63 characters are truncated by GetClassNameW and never match; a failed
// call returns 0 and counts as no match.
bool HasClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, className) == 0;
}

// Depth first: each child's own class before its children, children in Z order.
HWND FindDescendant(HWND parent, const wchar_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HasClass(child, className)) return child;
        if (HWND inner = FindDescendant(child, className)) return inner;
    }
    return nullptr;
}

bool g_focusing = false;  // FocusEditingArea may be re-entered through the focus messages

// Sends a left click one pixel right of and below the stored caret point, so the engine puts its
// caret there. It is skipped once done, while a document is still pending, with no area, or when
// the caret cannot be read. With keepPosition the point saved earlier is reused. A zero coordinate
// becomes 5 or 10, so a caret at (0, 0) is clicked at (6, 11).
void ClickAtCaret(EditorWindow* editor, HWND target, bool keepPosition) {
    if (editor->caretClickDone || editor->pendingHtml.has_value() || !editor->area) return;
    POINT caret{};
    if (editor->area->GetCaretLocation(&caret) != S_OK) return;
    if (!keepPosition) {
        editor->caretPoint = caret;
        if (editor->caretPoint.x == 0) editor->caretPoint.x = 5;
        if (editor->caretPoint.y == 0) editor->caretPoint.y = 10;
    }
    const LPARAM at = MAKELPARAM(editor->caretPoint.x + 1, editor->caretPoint.y + 1);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(target, WM_LBUTTONUP, 0, at);
    editor->caretClickDone = true;
    // While pictures are still counted as loading, the click is repeated after 500 ms, and only
    // when the point was just refreshed. Otherwise owed caret moves are checked after 50 ms.
    if (editor->imagesPending != 0) {
        if (!keepPosition) SetTimer(editor->window, kTimerCaretReclick, 500, nullptr);
    } else if (editor->caretAdvance != 0) {
        SetTimer(editor->window, kTimerFocusRecheck, 50, nullptr);
    }
}

HWND HeaderFieldEdit(const EditorWindow* editor) {
    if (editor->bodyOnly || !editor->headerPane) return nullptr;
    // Only the fields after the body, up to Bcc, have an edit control in kFieldEditIds; any other
    // current field yields null.
    if (editor->currentField <= kFieldBody || editor->currentField > kFieldBcc) return nullptr;
    return GetDlgItem(editor->headerPane, kFieldEditIds[editor->currentField]);
}

}  // namespace

HWND FindFocusTarget(HWND editorWindow) {
    if (HWND ie = FindDescendant(editorWindow, kIeServerClass)) return ie;
    if (HWND widget = FindDescendant(editorWindow, kEngineWidgetClass)) return widget;
    // A window with no children at all takes the focus itself. One with children but no engine
    // window gives null.
    return GetWindow(editorWindow, GW_CHILD) == nullptr ? editorWindow : nullptr;
}

bool FocusInEditingArea(const EditorWindow* editor) {
    HWND focused = GetFocus();
    if (!focused) return false;
    // Engines that move focus by Tab judge for themselves whether the focused window is theirs;
    // otherwise it must be exactly the found target.
    if (editor->area && editor->area->traits().focusByTab)
        return editor->area->IsContentWindow(focused);
    return focused == FindFocusTarget(editor->window);
}

void FocusEditingArea(EditorWindow* editor, bool keepPosition) {
    if (g_focusing) return;
    g_focusing = true;
    // Leaving an address field is told to the host once, before the focus moves.
    if (editor->addressFieldFocused) {
        editor->addressFieldFocused = false;
        if (auto notify = HostService<PmFnNotifyAddressFocus>(PmSvcNotifyAddressFocus)) notify(1);
    }
    HWND target = FindFocusTarget(editor->window);
    SetFocus(target);  // no target: the thread's focus is removed
    // When the area can restore its saved selection, no click is needed: only the first focus
    // after a load refreshes the toolbar, and owed caret moves start after 50 ms. Otherwise the
    // caret is placed by a synthetic click.
    if (editor->area && editor->area->RestoreSelection() != kAreaCannot) {
        if (editor->firstFocusAfterLoad && editor->documentReady) {
            editor->firstFocusAfterLoad = false;
            SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
        }
        if (editor->caretAdvance != 0 && editor->documentReady)
            SetTimer(editor->window, kTimerCaretAdvance, 50, nullptr);
    } else if (target) {
        ClickAtCaret(editor, target, keepPosition);
    }
    g_focusing = false;
}

// Stops the pending re-click and forgets the pictures being loaded, so a caret the host placed is
// not moved by a later click.
void KeepCaretPlacedByHost(EditorWindow* editor) {
    KillTimer(editor->window, kTimerCaretReclick);
    editor->imagesPending = 0;
}

void RestoreEditorFocusNow(EditorWindow* editor) {
    if (HWND edit = HeaderFieldEdit(editor)) {
        SetFocus(edit);
        // focusRecheck asks for one re-assertion of the field's focus 50 ms later, and is then
        // cleared.
        if (editor->focusRecheck) {
            editor->focusRecheck = false;
            SetTimer(editor->window, kTimerFocusRecheck, 50, nullptr);
        }
        return;
    }
    // A current field whose edit does not exist (no header pane) leaves the focus to the body.
    FocusEditingArea(editor, false);
}

LRESULT OnEditorSetFocus(HWND hwnd) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    // altKeyFocus is set when an Alt key is passed to the host, so the focus given to the window
    // for the host's menu does not bounce back.
    if (editor && !editor->altKeyFocus) RestoreEditorFocusNow(editor);
    return 0;
}

// Focus recheck (timer 102): the pending caret moves, or the header field's focus re-asserted.
void RecheckFocus(EditorWindow* editor) {
    KillTimer(editor->window, kTimerCaretAdvance);
    editor->altKeyFocus = false;
    if (editor->currentField == kFieldBody) {
        // A failed advance is retried through the caret-advance timer after 300 ms.
        if (editor->caretAdvance != 0 && !TryCaretAdvance(editor))
            SetTimer(editor->window, kTimerCaretAdvance, 300, nullptr);
        return;
    }
    HWND edit = HeaderFieldEdit(editor);
    if (!edit) return;
    // Focus inside the engine is first moved to the editor window itself before the header edit
    // takes it.
    if (!FocusInEditingArea(editor)) SetFocus(editor->window);
    SetFocus(edit);
}
