#include "window/EditorKeys.h"

#include "process/ProcessState.h"
#include "window/CommandTable.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/HeaderPane.h"
#include "window/HostCommands.h"
#include "window/KeyAssign.h"
#include "window/RunCommand.h"

namespace {

constexpr unsigned kHostUndo = 35;
constexpr unsigned kHostRedo = 36;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

bool IsNavigationKey(UINT key) {
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME ||
           (key >= VK_LEFT && key <= VK_DOWN);
}

void RefreshToolbarSoon(EditorWindow* editor) {
    SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
}

// Runs the command assigned to the key with the modifiers held now, when accept lets it.
template <typename Accept>
bool RunAssigned(EditorWindow* editor, UINT key, Accept accept) {
    const unsigned id = LookupAssignedKey(key);
    if (id == 0 || !accept(id - kCommandIdBase)) return false;
    RunCommand(editor, id - kCommandIdBase);
    return true;
}

bool AnyCommand(unsigned) { return true; }

// Alt with a letter, a function key or Space belongs to the host's menu: the editor window takes
// the focus (without the focus going back to the body) and the keys are typed again there.
bool IsHostAltKey(UINT key) {
    return (key >= 'A' && key <= 'Z') || (key >= VK_F1 && key <= VK_F12) || key == VK_SPACE;
}

void PassAltKeyToHost(EditorWindow* editor, UINT key) {
    editor->altKeyFocus = true;
    SetFocus(editor->window);
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_MENU;
    keys[1].ki.wVk = static_cast<WORD>(key);
    SendInput(2, keys, sizeof(INPUT));
}

// The host's own accelerators for a key the editor did not take. Its document commands (copy,
// paste, find, print, ...) stay with the engine, which carries them out itself.
bool PostHostAccelerator(EditorWindow* editor, UINT key) {
    auto lookup = HostService<PmFnLookupHostAccelerator>(PmSvcLookupHostAccelerator);
    HWND host = GetParent(editor->window);
    if (!lookup || !host) return false;
    const int command = lookup(host, static_cast<int>(key), -1);
    if (command == 0 || IsHostDocumentCommand(static_cast<unsigned>(command))) return false;
    PostMessageW(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return true;
}

// The engine's waits pump messages: a command run from a key may bring the next key here
// before it returns.
class KeyGuard {
public:
    KeyGuard() : entered_(active_) { active_ = true; }
    ~KeyGuard() {
        if (!entered_) active_ = false;
    }
    bool Reentered() const { return entered_; }

private:
    static inline bool active_ = false;
    bool entered_;
};

int EngineKey(EditorWindow* editor, int message, UINT key) {
    if (RunAssigned(editor, key, AnyCommand)) return 1;
    if (message == WM_SYSKEYDOWN && IsHostAltKey(key)) {
        PassAltKeyToHost(editor, key);
        return 1;
    }
    if (message == WM_KEYDOWN && key == VK_TAB && KeyDown(VK_SHIFT) && FocusLastHeaderField(editor))
        return 1;
    if (key == VK_ESCAPE) {
        if (HWND host = GetParent(editor->window)) PostMessageW(host, WM_CLOSE, 0, 0);
        return 1;
    }
    if (IsNavigationKey(key)) RefreshToolbarSoon(editor);
    return PostHostAccelerator(editor, key) ? 1 : 0;
}

}  // namespace

bool OnEditingAreaKeyDown(EditorWindow* editor, UINT key) {
    if (IsNavigationKey(key)) {
        RefreshToolbarSoon(editor);
        return false;
    }
    return RunAssigned(editor, key, AnyCommand);
}

bool OnHeaderFieldKeyDown(EditorWindow* editor, UINT key) {
    return RunAssigned(editor, key, [](unsigned k) {
        return k == kCmdHelp || k == kCmdSettings || k == kCmdFontNameBox || k == kCmdFontSizeBox;
    });
}

bool RunAssignedSystemKey(EditorWindow* editor, UINT key) {
    return RunAssigned(editor, key, AnyCommand);
}

bool OnEditingAreaAltBackspace(EditorWindow* editor) {
    return RunHostEditCommand(editor, KeyDown(VK_SHIFT) ? kHostRedo : kHostUndo) != 0;
}

int OnEngineKey(EditorWindow* editor, int message, UINT key) {
    KeyGuard guard;
    if (guard.Reentered()) return 0;
    return EngineKey(editor, message, key);
}
