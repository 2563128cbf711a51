// The caret-right moves the host asks for with a body: performed once the editing area holds
// the focus and no macro of the host is running.
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/Clock.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"

namespace {

// Bit in the settings' detail flags: when set, the key messages are posted to the focused window
// instead of being injected with SendInput.
constexpr uint32_t kDetailPostCaretKeys = 2;  // post the keys instead of synthesizing them
// Used when MapVirtualKeyW gives no scan code for the right arrow.
constexpr WORD kRightArrowScanCode = 0x4D;
constexpr DWORD kCaretQueryWindowMs = 1000;

using IsMacroExecutingFn = int(WINAPI*)();

// False when the host module or its exported query can't be found, so a host without that export
// never holds back the moves.
bool HostMacroRunning() {
    auto hostModule = HostService<PmFnGetHostModule>(PmSvcGetHostModule);
    HMODULE host = hostModule ? hostModule() : nullptr;
    if (!host) return false;
    auto running =
        reinterpret_cast<IsMacroExecutingFn>(GetProcAddress(host, "IsOrvaneMacroExecuting"));
    return running && running() != 0;
}

// Injects one key-down and one key-up through the input queue, so the press reaches whichever
// window has the focus.
void SynthesizeRightArrow() {
    WORD scan = static_cast<WORD>(MapVirtualKeyW(VK_RIGHT, MAPVK_VK_TO_VSC));
    if (scan == 0) scan = kRightArrowScanCode;
    INPUT keys[2]{};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_RIGHT;
        key.ki.wScan = scan;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

}  // namespace

// Returns false while the moves must wait (focus outside the editing area, or a host macro
// running) so the caller can try again; on success the counter is back at zero.
bool TryCaretAdvance(EditorWindow* editor) {
    if (editor->caretAdvance == 0) return true;
    if (!FocusInEditingArea(editor)) return false;
    if (HostMacroRunning()) return false;
    HWND focused = GetFocus();
    const bool post = (Settings().detail & kDetailPostCaretKeys) != 0;
    // Each pass sends one full press, so a caretAdvance of 3 gives three right-arrow presses.
    while (editor->caretAdvance > 0) {
        if (post) {
            PostMessageW(focused, WM_KEYDOWN, VK_RIGHT, 1);
            PostMessageW(focused, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001));
        } else {
            SynthesizeRightArrow();
        }
        --editor->caretAdvance;
    }
    return true;
}

// The first query stamps the tick (never 0, which means not yet stamped) and reports the count;
// later queries report it until kCaretQueryWindowMs has passed. For example, stamp 5000: now 5999
// gives the count, now 6000 gives 0. Unsigned subtraction keeps this right across tick wraparound.
int PendingCaretMoves(EditorWindow* editor) {
    if (editor->caretAdvance == 0 || editor->currentField != kFieldBody ||
        !FocusInEditingArea(editor)) {
        return 0;
    }
    const DWORD now = EditorTicks();
    if (editor->caretQueryTick == 0) {
        editor->caretQueryTick = now ? now : 1;
        return editor->caretAdvance;
    }
    return now - editor->caretQueryTick >= kCaretQueryWindowMs ? 0 : editor->caretAdvance;
}
