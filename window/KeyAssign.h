// The user's own keys: 21 commands of the command set can each carry a key combination. The
// table (Settings().keyAssign) holds one value per assignable command: the virtual-key code in
// bits 0-7, then Shift, Ctrl and Alt, and a bit that switches the assignment off.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

#include "process/Settings.h"  // kKeyAssignCount

inline constexpr uint16_t kKeyCodeMask = 0x00FF;
inline constexpr uint16_t kKeyShift = 0x0100;
inline constexpr uint16_t kKeyCtrl = 0x0200;
inline constexpr uint16_t kKeyAlt = 0x0400;
inline constexpr uint16_t kKeyOff = 0x0800;

// The command index of table entry i (0-20): the order of the page's list and of the stored
// table. Help and Setup/About take no key.
unsigned AssignableCommand(int entry);
// The table entry of command k, or -1 when k cannot carry a key.
int AssignEntryOf(unsigned k);

// The command id (42200 + k) the key runs with the given modifiers under table, or 0. Shift,
// Ctrl and Alt themselves never match, keypad digits count as the digits and keypad divide as
// the slash key, nothing matches without Ctrl or Alt, the modifiers must match exactly and an
// entry switched off never matches.
unsigned MatchAssignedKey(const uint16_t (&table)[kKeyAssignCount], UINT virtualKey, bool shift,
                          bool ctrl, bool alt);
// The same with the process's table and the thread's current Shift, Ctrl and Alt states.
unsigned LookupAssignedKey(UINT virtualKey);

// The name of a table value: "Ctrl+", "Alt+", "Shift+" for the bits set, then the key's name;
// empty for a value switched off or without a key.
std::wstring KeyName(uint16_t value);
// The name of a key code alone: "Backspace", "←", "F5", ":", "A"; empty for codes without one.
std::wstring KeyCodeName(UINT virtualKey);
// The value of command k when it carries a key that is switched on; 0 otherwise.
uint16_t ActiveKeyOf(unsigned k);

// Where a list entry puts its key name: the page's list after a tab, the toolbar's tooltips
// after two spaces.
enum class KeyNameSeparator { Tab, Spaces };
// The command's name in a list (cut at 127 bytes of the editor's text form), followed by the
// separator and its key's name when it carries an active key. Empty for an unknown command.
std::wstring CommandListEntry(unsigned k, KeyNameSeparator separator);
// The command's host menu text with its key's name after a tab when it carries an active key.
std::wstring CommandMenuEntry(unsigned k);
