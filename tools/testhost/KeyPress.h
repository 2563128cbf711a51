// Keys pressed as a user presses them: through the system's input queue, so that they reach the
// window that holds the focus (the editing area, a menu's loop) and not a window chosen by us.
#pragma once

#include <windows.h>

#include <initializer_list>

// Presses key times times with the modifiers held, letting the focused window take each press.
void PressKey(WORD key, int times = 1, std::initializer_list<WORD> modifiers = {});
// Types lower-case letters, digits and spaces one key at a time.
void TypeKeys(const char* text);
