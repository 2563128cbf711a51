// The rows of the header pane: their controls, their texts and how many lines their edits show.
#include <vector>

#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace {

// A zero entry means the kind never opens with several lines; each other entry is the one bit of
// Settings().multiLineHeader that makes that kind open with MaxLines() lines.
constexpr int kMultiLineBits[kHeaderKindCount] = {0, 0, 1, 2, 4};

// The most lines an edit grows to, never below 1: a multLineCount of 0 still gives 1.
int MaxLines() {
    const int count = static_cast<int>(Settings().multLineCount);
    return count >= 1 ? count : 1;
}

// False for a kind out of range, a kind with no bit, or a kind whose row is hidden; Cc and Bcc
// count as hidden until enough address fields are shown.
bool HasMultiLineStart(const EditorWindow* editor, int kind) {
    if (kind < 0 || kind >= kHeaderKindCount || kMultiLineBits[kind] == 0) return false;
    return (Settings().multiLineHeader & kMultiLineBits[kind]) != 0 && IsKindShown(editor, kind);
}

RECT ChildRect(HWND pane, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // GetWindowRect gives screen coordinates, and mapping both corners into the pane's client area
    // puts every child in one frame, so their bottoms can be compared.
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

// Null when the pane has no state or its editor fails the signature check.
EditorWindow* PaneRecord(HWND pane) {
    auto* state = reinterpret_cast<HeaderPaneState*>(GetWindowLongPtrW(pane, GWLP_USERDATA));
    EditorWindow* editor = state ? state->editor : nullptr;
    return editor && editor->magic == kEditorWindowSignature ? editor : nullptr;
}

HeaderPaneState* PaneStateOf(const EditorWindow* editor) {
    HWND pane = editor ? editor->headerPane : nullptr;
    auto* state =
        pane ? reinterpret_cast<HeaderPaneState*>(GetWindowLongPtrW(pane, GWLP_USERDATA)) : nullptr;
    if (state) return state;
    // With no pane or no state, callers get a blank state reset on every such call, so they need
    // no null check; anything written to it is lost at the next call, so callers fetch the state
    // again each time rather than keep the pointer.
    thread_local HeaderPaneState blank;
    blank = HeaderPaneState{};
    return &blank;
}

// The editor must not be null; a missing pane or a position out of range gives null.
HWND PaneEdit(const EditorWindow* editor, int position) {
    if (!editor->headerPane || position < 0 || position >= kPanePositions) return nullptr;
    return GetDlgItem(editor->headerPane, kPaneEditIds[position]);
}

HWND PaneButton(const EditorWindow* editor, int position) {
    if (!editor->headerPane || position < 0 || position >= kPanePositions) return nullptr;
    return GetDlgItem(editor->headerPane, kPaneButtonIds[position]);
}

bool IsAddressKind(int kind) { return kind == kKindTo || kind == kKindCc || kind == kKindBcc; }

bool IsKindShown(const EditorWindow* editor, int kind) {
    if (kind == kKindCc) return PaneStateOf(editor)->shownAddressFields >= 2;
    if (kind == kKindBcc) return PaneStateOf(editor)->shownAddressFields >= 3;
    return kind >= 0 && kind < kHeaderKindCount;
}

// Returns the height change in pixels, for the caller to add to headerHeight. With editHeight 22,
// lineHeight 15 and 3 lines, wanted is 22 + 15 * 2 = 52; from a 22-pixel edit diff is 30, so every
// child whose bottom lies below the edit's old bottom moves down 30, and the pane grows by 30.
int ResizeRowEdit(EditorWindow* editor, int position, int lines) {
    HWND pane = editor->headerPane;
    HWND edit = PaneEdit(editor, position);
    if (!edit || lines < 1) return 0;
    const RECT old = ChildRect(pane, edit);
    const int wanted = editor->editHeight + editor->lineHeight * (lines - 1);
    const int diff = wanted - (old.bottom - old.top);
    // No edit and pane movement at all when the height already fits.
    if (diff == 0) return 0;
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(edit, nullptr, 0, 0, old.right - old.left, wanted, kFlags | SWP_NOMOVE);
    for (HWND child = GetWindow(pane, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == edit) continue;
        const RECT r = ChildRect(pane, child);
        if (r.bottom > old.bottom)
            SetWindowPos(child, nullptr, r.left, r.top + diff, 0, 0, kFlags | SWP_NOSIZE);
    }
    RECT paneRect{};
    GetWindowRect(pane, &paneRect);
    SetWindowPos(pane, nullptr, 0, 0, paneRect.right - paneRect.left,
                 paneRect.bottom - paneRect.top + diff, kFlags | SWP_NOMOVE);
    return diff;
}

void RelayoutAfterPaneChange(EditorWindow* editor) {
    if (!editor->headerPane) return;
    // The cached headerRect must follow the pane's new size before the editor window lays out its
    // parts again.
    GetClientRect(editor->headerPane, &editor->headerRect);
    InvalidateRect(editor->headerPane, nullptr, TRUE);
    LayoutEditorWindow(editor);
}

void UpdateRowLines(EditorWindow* editor, int position) {
    HWND edit = PaneEdit(editor, position);
    const int kind =
        position >= 0 && position < kPanePositions ? PaneStateOf(editor)->kindAt[position] : -1;
    if (!edit || kind < 0) return;
    const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    const int current = PaneStateOf(editor)->lineCount[kind];
    // A count that stays at one line or fewer needs no resize.
    if (lines == current || (lines <= 1 && current <= 1)) return;
    // With MaxLines() 4, a six-line text gets 4 lines, and a two-line text gets 2.
    int target = lines < MaxLines() ? lines : MaxLines();
    // A field that starts with several lines keeps them: shrinking it to its text would undo
    // the MultiLineHeader setting at once.
    if (HasMultiLineStart(editor, kind) && target < MaxLines()) target = MaxLines();
    // An edit already at its limit stays put while its text keeps growing.
    if (current == target) return;
    // The height change is added before the new count is stored and the window is laid out again.
    editor->headerHeight += ResizeRowEdit(editor, position, target);
    PaneStateOf(editor)->lineCount[kind] = target;
    RelayoutAfterPaneChange(editor);
}

// A kind with no row (position -1) is skipped. This does not lay the window out itself; true means
// the header height changed.
bool ApplyMultiLineStart(EditorWindow* editor, int kind) {
    if (!HasMultiLineStart(editor, kind)) return false;
    const int position = PaneStateOf(editor)->positionOf[kind];
    if (position < 0) return false;
    const int diff = ResizeRowEdit(editor, position, MaxLines());
    editor->headerHeight += diff;
    PaneStateOf(editor)->lineCount[kind] = MaxLines();
    return diff != 0;
}

void SetRowText(EditorWindow* editor, int position, const std::string& text) {
    HWND edit = PaneEdit(editor, position);
    if (!edit) return;
    std::vector<wchar_t> wide(text.size() + 1);
    TextToWide(wide.data(), text.c_str(), static_cast<int>(text.size()) + 1);
    // settingText is true only while SetWindowTextW runs, so code reached from inside that call
    // can tell the text is being set here and not typed.
    PaneStateOf(editor)->settingText = true;
    SetWindowTextW(edit, wide.data());
    PaneStateOf(editor)->settingText = false;
    // Selects the whole new text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

std::string RowText(const EditorWindow* editor, int position, int maxUnits) {
    HWND edit = PaneEdit(editor, position);
    if (!edit) return std::string();
    int units = GetWindowTextLengthW(edit);
    // At most maxUnits UTF-16 units are read; the buffer keeps one more for the terminator.
    if (units > maxUnits) units = maxUnits;
    std::vector<wchar_t> wide(static_cast<size_t>(units) + 1);
    const int got = GetWindowTextW(edit, wide.data(), units + 1);
    // Sized for each unit turning into kEscapeLength bytes; the string is built from the returned
    // end, so no terminator is needed.
    std::vector<char> text(static_cast<size_t>(got) * kEscapeLength + 1);
    char* end = WideToText(text.data(), wide.data(), got);
    return std::string(text.data(), end);
}
