// Placing the header pane, the toolbar strip and the editing area; zoom and DPI changes.
#include "process/ProcessState.h"
#include "process/SystemInfo.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/Toolbar.h"

namespace {

// Posted at the end of a DPI change, after the new heights are set.
constexpr UINT kMsgHeaderRemeasure = WM_USER + 100;  // the header pane re-measures its fields
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE;

struct ComboSelections {
    LRESULT fontName = CB_ERR;
    LRESULT fontSize = CB_ERR;
};

// Recreating the toolbar replaces the boxes, so their selections are read before and set again
// afterwards. Without a toolbar both stay CB_ERR and nothing is restored.
ComboSelections SaveComboSelections(const EditorWindow* editor) {
    ComboSelections saved;
    if (!editor->toolbar) return saved;
    if (editor->fontNameCombo)
        saved.fontName = SendMessageW(editor->fontNameCombo, CB_GETCURSEL, 0, 0);
    if (editor->fontSizeCombo)
        saved.fontSize = SendMessageW(editor->fontSizeCombo, CB_GETCURSEL, 0, 0);
    return saved;
}

void RestoreComboSelections(const EditorWindow* editor, const ComboSelections& saved) {
    if (editor->fontNameCombo && saved.fontName != CB_ERR)
        SendMessageW(editor->fontNameCombo, CB_SETCURSEL, static_cast<WPARAM>(saved.fontName), 0);
    if (editor->fontSizeCombo && saved.fontSize != CB_ERR)
        SendMessageW(editor->fontSizeCombo, CB_SETCURSEL, static_cast<WPARAM>(saved.fontSize), 0);
}

}  // namespace

// Rounds half up. For example, 25 px from 96 to 144 DPI gives (3600 + 48) / 96 = 38. A
// non-positive old DPI leaves the value unchanged.
int ScaleForDpi(int value, int newDpi, int oldDpi) {
    if (oldDpi <= 0) return value;
    return (value * newDpi + oldDpi / 2) / oldDpi;
}

void LayoutEditorWindow(EditorWindow* editor) {
    RECT client{};
    GetClientRect(editor->window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A zero client height leaves the current layout in place.
    if (height == 0) return;
    // The header gets whatever lies above the editing area, less the toolbar strip.
    const int headerHeight = EditingAreaTop(editor) - editor->toolbarHeight;
    if (!editor->bodyOnly && editor->headerPane)
        SetWindowPos(editor->headerPane, nullptr, 0, 0, width, headerHeight, kPlaceFlags);
    if (!editor->bodyOnly)
        LayoutToolbar(editor, headerHeight);
    else
        editor->toolbarHeight = 0;
    // Read again because laying out the toolbar, or zeroing it in body-only mode, can change
    // toolbarHeight. A negative remaining height is clamped to 0.
    const int top = EditingAreaTop(editor);
    const int areaHeight = height - top > 0 ? height - top : 0;
    if (editor->area) editor->area->Place(0, top, width, areaHeight);
}

void ApplyEditingAreaZoom(EditorWindow* editor) {
    if (editor->dpi == editor->zoomDpi) return;
    editor->zoomDpi = editor->dpi;
    // Zoom follows the DPI relative to 96: 144 DPI gives 150 %, 120 gives 125 %.
    const int percent = editor->dpi * 100 / 96;
    if (editor->area) editor->area->Zoom(percent);
}

void ChangeEditorDpi(EditorWindow* editor, int newDpi) {
    HWND focused = GetFocus();
    const int oldDpi = editor->dpi;
    editor->dpi = newDpi;
    // A zero zoomDpi makes the zoom below differ from dpi, so it is always applied.
    editor->zoomDpi = 0;
    ApplyEditingAreaZoom(editor);
    const ComboSelections saved = SaveComboSelections(editor);

    const int paneHeight = editor->headerRect.bottom - editor->headerRect.top;
    editor->headerRect.top = 0;
    editor->headerRect.bottom = ScaleForDpi(paneHeight, newDpi, oldDpi);
    editor->headerHeight = ScaleForDpi(editor->headerHeight, newDpi, oldDpi);
    editor->editHeight = ScaleForDpi(editor->editHeight, newDpi, oldDpi);
    editor->lineHeight = ScaleForDpi(editor->lineHeight, newDpi, oldDpi);
    // The buttons, the boxes and their font follow the new DPI.
    if (editor->toolbarHost) CreateToolbar(editor);

    LayoutEditorWindow(editor);
    // The toolbar's state is refreshed at once, through the timer handler, rather than waiting for
    // the timer.
    SendMessageW(editor->window, WM_TIMER, kTimerToolbarRefresh, 0);
    RestoreComboSelections(editor, saved);
    // Rebuilding the toolbar can take the focus or destroy the window that had it, hence the
    // IsWindow check.
    if (focused && IsWindow(focused)) SetFocus(focused);
    editor->dpiChanging = false;
    if (editor->headerPane) PostMessageW(editor->headerPane, kMsgHeaderRemeasure, 0, 0);
}

LRESULT OnEditorSize(HWND hwnd, WPARAM, LPARAM lParam) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    // An lParam of 0 means a width and height of 0, which needs no layout.
    if (editor && lParam != 0) LayoutEditorWindow(editor);
    return 0;
}

LRESULT OnEditorDpiChangedAfterParent(HWND hwnd) {
    HostLog(0, "HtmlEditor: WM_DPICHANGED_AFTERPARENT");
    // The rescale runs later from the posted message, after this notification has returned.
    PostMessageW(hwnd, kMsgDpiChangedAfter, 0, 0);
    return 0;
}

LRESULT OnEditorDpiChangedAfter(HWND hwnd) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    if (!editor) return 0;
    const int newDpi = WindowDpi(reinterpret_cast<uintptr_t>(hwnd));
    HostLog(0, "HtmlEditor: DPICHANGED_AFTER %u --> %u", static_cast<unsigned>(editor->dpi),
            static_cast<unsigned>(newDpi));
    if (newDpi != editor->dpi) ChangeEditorDpi(editor, newDpi);
    return 0;
}
