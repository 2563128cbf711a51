/*
 * Synthetic keyboard input through SendInput, which goes to whichever window has the focus. After
 * each key the calling thread's messages are pumped, so the editor handles one key before the next
 * comes.
 */
#include "testhost/KeyPress.h"

#include "testhost/EditWindowJob.h"

namespace {

void Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // Only the virtual key is given; no scan code is set.
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void PressKey(WORD key, int times, std::initializer_list<WORD> modifiers) {
    for (int i = 0; i < times; ++i) {
        // Modifiers go down in the given order and are released in reverse, so Ctrl+Shift is
        // pressed as Ctrl, Shift and released as Shift, Ctrl.
        for (WORD m : modifiers) Key(m, false);
        Key(key, false);
        Key(key, true);
        for (auto it = modifiers.end(); it != modifiers.begin();) Key(*--it, true);
        PumpFor(60);
    }
    // An extra 200 ms after the whole sequence lets the editor settle.
    PumpFor(200);
}

void TypeKeys(const char* text) {
    for (const char* c = text; *c; ++c) {
        // Lower-case letters map to the virtual keys 'A' to 'Z' and a space to VK_SPACE; other
        // bytes are used as virtual keys as they are. No Shift is sent, so an upper-case letter
        // gives the same key as its lower-case form.
        const WORD key = (*c >= 'a' && *c <= 'z') ? static_cast<WORD>(*c - 'a' + 'A')
                                                  : static_cast<WORD>(*c == ' ' ? VK_SPACE : *c);
        Key(key, false);
        Key(key, true);
        PumpFor(30);
    }
    PumpFor(200);
}
