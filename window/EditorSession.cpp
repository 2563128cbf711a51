// Showing, hiding and closing an editor window, and switching body-only mode.
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/EditorFrame.h"
#include "window/EditorPool.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"
#include "window/Toolbar.h"

namespace {

// CloseEditorFrame parks a window only when Settings().reuseWindow, read as an int, is at least 2;
// 0 or 1 destroys the window instead.
constexpr int kMinimumReuseSetting = 2;

// Presets -1 in each output that is given, so a caller sees -1 wherever LocateCaret writes
// nothing; null outputs are skipped.
void SetCaretOutputs(int* column, int* line) {
    if (column) *column = -1;
    if (line) *line = -1;
}

// Hidden, disabled, without a parent and out of the way: what a parked window looks like.
void Park(EditorWindow* editor) {
    HWND hwnd = editor->window;
    // The window is hidden before it is reparented. Because neither SWP_NOMOVE nor SWP_NOSIZE is
    // passed, SetWindowPos also moves it to 0,0 with zero size at the bottom of the z-order.
    ShowWindow(hwnd, SW_HIDE);
    EnableWindow(hwnd, FALSE);
    SetParent(hwnd, nullptr);
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE);
}

bool HostAllowsPooling() {
    // Pooling needs the host to answer 1 when queried with 1; a host without this service counts
    // as refusing.
    auto query = HostService<PmFnQueryHostOption>(PmSvcQueryHostOption);
    return query && query(1) == 1;
}

}  // namespace

int ShowEditorFrame(EditorWindow* editor) {
    ShowWindow(editor->window, SW_SHOW);
    // In body-only mode the focus is left where it is. The clipboard chain left on hiding is
    // joined again, and the function always returns 1.
    if (!editor->bodyOnly) RestoreEditorFocusNow(editor);
    JoinClipboardChain(editor);
    return 1;
}

int HideEditorFrame(EditorWindow* editor) {
    // Resets the record as it is reset before parking, but the window keeps its parent. The result
    // is ShowWindow's: nonzero when the window was visible.
    PrepareForPooling(editor);
    LeaveClipboardChain(editor);
    editor->firstFocusAfterLoad = true;
    return ShowWindow(editor->window, SW_HIDE);
}

int HideEditorFrameToText(EditorWindow* editor, int* column, int* line, int plainText) {
    // An area that lives apart from the window is only hidden, and the caret outputs stay
    // untouched. Otherwise the caret is located before PrepareForPooling resets the fields and
    // panes it depends on.
    if (editor->area && !editor->area->traits().parksWithWindow) {
        editor->area->Show(false);
        editor->firstFocusAfterLoad = true;
    } else {
        SetCaretOutputs(column, line);
        LocateCaret(editor, column, line, plainText != 0);
        PrepareForPooling(editor);
        LeaveClipboardChain(editor);
    }
    return ShowWindow(editor->window, SW_HIDE);
}

int CloseEditorFrame(EditorWindow* editor) {
    HWND hwnd = editor->window;
    LeaveClipboardChain(editor);
    // An editing area that does not park with its window is never kept: it goes with the editor.
    if (editor->area && !editor->area->traits().parksWithWindow) {
        editor->area.reset();
        DestroyWindow(hwnd);
        return 1;
    }
    // When pooling is not allowed, DestroyWindow leads to OnEditorDestroy, which frees the record.
    if (static_cast<int>(Settings().reuseWindow) < kMinimumReuseSetting || !HostAllowsPooling()) {
        DestroyWindow(hwnd);
        return 1;
    }
    PrepareForPooling(editor);
    Park(editor);
    // ParkEditor fails only when all 32 entries hold windows. The record was already reset and
    // hidden, so destroying the window frees it through WM_DESTROY.
    if (!ParkEditor(editor)) DestroyWindow(hwnd);  // the pool is full
    return 1;
}

int CloseEditorFrameToText(EditorWindow* editor, int* column, int* line, int plainText) {
    SetCaretOutputs(column, line);
    // The caret is read first, before any reset. CloseEditorFrame then leaves the clipboard chain
    // and, when it pools, resets the record again.
    LocateCaret(editor, column, line, plainText != 0);
    if (!editor->area || editor->area->traits().parksWithWindow) {
        PrepareForPooling(editor);
        LeaveClipboardChain(editor);
    }
    return CloseEditorFrame(editor);
}

int SetEditorBodyOnly(EditorWindow* editor, bool bodyOnly) {
    editor->bodyOnly = bodyOnly;
    if (bodyOnly) {
        TearDownPanes(editor);
        editor->currentField = kFieldBody;
        editor->addressFieldFocused = false;
        editor->caretAdvance = 0;
    } else {
        if (!editor->headerPane) editor->headerPane = CreateHeaderPane(editor);
        if (!editor->toolbarHost) CreateToolbar(editor);
        // Leaving body-only mode recreates any missing pane. The WM_SIZE then relays the client so
        // the area starts below them, as EditingAreaTop computes.
        SendMessageW(editor->window, WM_SIZE, SIZE_RESTORED, 1);
        editor->currentField = kFieldFrom;
        editor->addressFieldFocused = false;
    }
    editor->caretClickDone = false;
    return 1;
}

int ForwardBodyOnlyKey(EditorWindow* editor, MSG* message) {
    if (!message || message->message != WM_KEYDOWN) return 0;
    if (message->wParam != VK_TAB && message->wParam != VK_RETURN) return 0;
    if (!editor->area) return 0;
    // Only Tab and Return key-downs go to the area. If the area declines with S_FALSE, a simulated
    // left click on the focus target comes first, and then the key is offered once more. The
    // result is 1 only when the area returns S_OK.
    HRESULT hr = editor->area->TranslateAccelerator(message);
    if (hr == S_FALSE) {
        HWND target = FindFocusTarget(editor->window);
        SendMessageW(target, WM_LBUTTONDOWN, 0, -1);
        SendMessageW(target, WM_LBUTTONUP, 0, -1);
        hr = editor->area->TranslateAccelerator(message);
    }
    return hr == S_OK ? 1 : 0;
}
