// The keys of a full-mode editor window: the walk through the header fields and the editing
// area, Tab in the editing area, the field buttons' Alt+Down and Esc.
#include "window/EditingCommand.h"
#include "process/ProcessState.h"
#include "window/EditorFrame.h"
#include "window/EditorKeys.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HostCommands.h"
#include "window/HeaderPane.h"
#include "window/ClipboardKeys.h"
#include "window/HeaderPaneInternal.h"
#include "window/Toolbar.h"

namespace {

constexpr DWORD kSynthesizedTabWindowMs = 300;
constexpr DWORD kEngineIndentDebounceMs = 101;
constexpr LPARAM kImeResultFlag = 0x1000;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

DWORD StampTick() {
    const DWORD now = GetTickCount();
    return now != 0 ? now : 1;
}

bool TextSelected(EditorWindow* editor) { return editor->area && editor->area->HasSelection(); }

void RunIndent(EditorWindow* editor, bool decrease) {
    ExecEditingCommand(editor, decrease ? L"Outdent" : L"Indent", 0, nullptr, nullptr);
    NotifyModified(1);
}

void SynthesizeTab() {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_TAB;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// The row (1-based field) of the pane edit that is window, or 0.
int FieldOfWindow(const EditorWindow* editor, HWND window) {
    for (int row = 0; window && row < kPanePositions; ++row) {
        if (PaneEdit(editor, row) == window) return row + 1;
    }
    return kFieldBody;
}

// The row of the pane edit holding the focus, or 0.
int FocusedField(const EditorWindow* editor) { return FieldOfWindow(editor, GetFocus()); }

bool FieldUsable(const EditorWindow* editor, int field) {
    HWND edit = PaneEdit(editor, field - 1);
    return edit && IsWindowEnabled(edit);
}

int NextField(const EditorWindow* editor) {
    const int next = editor->currentField + 1;
    return next > kFieldBcc || !FieldUsable(editor, next) ? kFieldBody : next;
}

int PreviousField(const EditorWindow* editor) {
    if (editor->currentField != kFieldBody) return editor->currentField - 1;
    int field = kFieldBcc;
    while (field > kFieldFrom && !FieldUsable(editor, field)) --field;
    return field;
}

// Moves the focus to the field (0: the editing area). pendingEngineTab: the walk started from a
// Tab the engine library handed back, so the web content must be given the focus by a Tab.
void MoveToField(EditorWindow* editor, int field, bool pendingEngineTab) {
    editor->currentField = field;
    RestoreEditorFocusNow(editor);
    if (field != kFieldBody || !pendingEngineTab) return;
    if (!editor->area || !editor->area->traits().focusByTab) return;
    editor->engineTabPending = false;
    editor->tabTick = StampTick();
    SynthesizeTab();
}

bool IsToolbarCombo(const EditorWindow* editor, HWND window) {
    for (HWND combo : {editor->fontNameCombo, editor->fontSizeCombo}) {
        if (combo && window && (window == combo || IsChild(combo, window))) return true;
    }
    return false;
}

// Keys for the engine library's own window stay with it: it reports Tab through its move-focus
// notification (timers 108 and 109).
bool IsEngineWindow(const EditorWindow* editor, HWND window) {
    return editor->area && editor->area->IsContentWindow(window);
}

// A window of the editing area: its own, one inside it, or the engine's content window.
bool InEditingArea(const EditorWindow* editor, HWND window) {
    if (!editor->area || !window) return false;
    HWND area = editor->area->Window();
    return IsEngineWindow(editor, window) || (area && (window == area || IsChild(area, window)));
}

// Any Tab ends the hand-over of a Tab the editor synthesized; the synthesized one itself, coming
// back through the host's loop, is swallowed. True when the Tab is to be swallowed.
bool EndSynthesizedTab(EditorWindow* editor) {
    const bool swallow =
        editor->tabTick != 0 && GetTickCount() - editor->tabTick < kSynthesizedTabWindowMs;
    editor->tabTick = 0;
    editor->engineTabPending = false;
    return swallow;
}

bool OnTabOrEnter(EditorWindow* editor, const MSG* message, bool pendingEngineTab) {
    const bool tab = message->wParam == VK_TAB;
    const bool shift = KeyDown(VK_SHIFT);
    const int field = FocusedField(editor);
    // Enter moves only out of a header field, and Ctrl+Enter breaks the line there.
    if (!tab && (field == kFieldBody || KeyDown(VK_CONTROL))) return false;
    if (field != kFieldBody) {
        editor->currentField = field;
        MoveToField(editor, shift ? PreviousField(editor) : NextField(editor), pendingEngineTab);
        return true;
    }
    if (editor->currentField != kFieldBody) return false;  // the toolbar's own controls
    if (!FocusInEditingArea(editor)) {
        FocusEditingArea(editor, false);
    } else if (TextSelected(editor)) {
        RunIndent(editor, shift);
    } else if (shift) {
        MoveToField(editor, PreviousField(editor), pendingEngineTab);
    } else {
        HWND area = FindFocusTarget(editor->window);
        for (int i = 0; i < 4 && area; ++i) SendMessageW(area, WM_CHAR, L' ', 1);
        NotifyModified(1);
    }
    return true;
}

bool OnEscape(EditorWindow* editor) {
    if (editor->currentField == kFieldBody && FocusInEditingArea(editor) && TextSelected(editor)) {
        RemoveSelection(editor);
        return true;
    }
    if (IsToolbarCombo(editor, GetFocus())) {
        RestoreEditorFocusNow(editor);
        return true;
    }
    return false;
}

bool OnAltDown(EditorWindow* editor) {
    const int field = FocusedField(editor);
    if (field == kFieldBody) return false;
    HWND button = PaneButton(editor, field - 1);
    PostMessageW(editor->headerPane, WM_COMMAND, MAKEWPARAM(kPaneButtonIds[field - 1], BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
}

// Alt combinations: an assigned key first, then a field's button and undo or redo in the body.
bool OnSystemKey(EditorWindow* editor, const MSG* message) {
    const UINT key = static_cast<UINT>(message->wParam);
    if (RunAssignedSystemKey(editor, key)) return true;
    if (key == VK_DOWN) return OnAltDown(editor);
    if (key == VK_BACK && InEditingArea(editor, message->hwnd))
        return OnEditingAreaAltBackspace(editor);
    return false;
}

void OnMouse(EditorWindow* editor, const MSG* message) {
    const UINT m = message->message;
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) {
        wchar_t name[64];
        if (GetClassNameW(message->hwnd, name, 64) > 0 &&
            lstrcmpW(name, L"Internet Explorer_Server") == 0) {
            editor->currentField = kFieldBody;
            SetAddressFieldFocused(editor, false);
        }
    } else if ((m == WM_LBUTTONUP || m == WM_RBUTTONUP) && FocusInEditingArea(editor)) {
        SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
        editor->caretAdvance = 0;
        editor->caretClickDone = true;
    }
}

bool OnKeyDown(EditorWindow* editor, const MSG* message) {
    auto filter = HostService<PmFnFilterEditorKey>(PmSvcFilterEditorKey);
    if (filter && filter(editor, const_cast<MSG*>(message)) != 0) return false;
    const bool pendingEngineTab = editor->engineTabPending;
    if (message->wParam == VK_TAB && EndSynthesizedTab(editor)) return true;
    const UINT key = static_cast<UINT>(message->wParam);
    // Delete and Insert go through the editor's clipboard keys (Delete offers to drop the
    // attachments of the pictures it takes away).
    if (InEditingArea(editor, message->hwnd) && RunClipboardKey(editor, message)) return true;
    // The engine library's content window reports its keys itself (OnEngineKey).
    if (IsEngineWindow(editor, message->hwnd)) return false;
    if (InEditingArea(editor, message->hwnd) && OnEditingAreaKeyDown(editor, key)) return true;
    if (FieldOfWindow(editor, message->hwnd) != kFieldBody && OnHeaderFieldKeyDown(editor, key))
        return true;
    switch (message->wParam) {
        case VK_TAB:
        case VK_RETURN:
            if (OnToolbarNameBoxEnter(editor, GetFocus())) return true;
            return OnTabOrEnter(editor, message, pendingEngineTab);
        case VK_ESCAPE: return OnEscape(editor);
        default: return false;
    }
}

}  // namespace

int PreTranslateHeaderKey(EditorWindow* editor, MSG* message) {
    if (!editor || !message || editor->bodyOnly) return 0;
    switch (message->message) {
        case WM_KEYDOWN:
            if (OnKeyDown(editor, message)) return 1;
            // Esc left to the host must not become the pane's cancel command.
            if (message->wParam == VK_ESCAPE) return 0;
            break;
        case WM_SYSKEYDOWN:
            if (OnSystemKey(editor, message)) return 1;
            break;
        case WM_CHAR:
        case WM_IME_CHAR:
            if (editor->currentField == kFieldBody) NotifyModified(1);
            break;
        case WM_IME_COMPOSITION:
            if (editor->currentField == kFieldBody && (message->lParam & kImeResultFlag))
                NotifyModified(1);
            break;
        default: OnMouse(editor, message); break;
    }
    if (!editor->headerPane) return 0;
    return IsDialogMessageW(editor->headerPane, message) ? 1 : 0;
}

void HandleEngineTab(EditorWindow* editor, bool shift) {
    if (!editor || editor->bodyOnly) return;
    if (!KeyDown(VK_CONTROL) && TextSelected(editor)) {
        if (editor->tabTick != 0 && GetTickCount() - editor->tabTick < kEngineIndentDebounceMs)
            return;
        ExecEditingCommand(editor, shift ? L"Outdent" : L"Indent", 0, nullptr, nullptr);
        editor->tabTick = StampTick();
        SynthesizeTab();
        NotifyModified(1);
        return;
    }
    editor->currentField = shift ? PreviousField(editor) : NextField(editor);
    RestoreEditorFocusNow(editor);
    editor->engineTabPending = true;
    editor->tabTick = 0;
}

bool FocusLastHeaderField(EditorWindow* editor) {
    if (!editor || editor->bodyOnly || !editor->headerPane) return false;
    editor->currentField = kFieldBody;
    MoveToField(editor, PreviousField(editor), false);
    return true;
}

// Esc with a selection in the editing area: the selection goes, the caret stays. Ctrl is shown
// released meanwhile, so the engine does not take the command for a Ctrl combination.
void RemoveSelection(EditorWindow* editor) {
    BYTE keys[256] = {};
    const bool haveState = GetKeyboardState(keys) != FALSE;
    const bool ctrl = haveState && (keys[VK_CONTROL] & 0x80) != 0;
    if (ctrl) {
        keys[VK_CONTROL] &= ~0x80;
        SetKeyboardState(keys);
    }
    ExecEditingCommand(editor, L"Unselect", 0, nullptr, nullptr);
    editor->caretClickDone = false;
    FocusEditingArea(editor, false);
    if (ctrl) {
        keys[VK_CONTROL] |= 0x80;
        SetKeyboardState(keys);
    }
}
