/*
 * Links the stored key-assignment table to commands, matches a pressed key and its modifiers
 * against that table, and builds the names shown for assigned keys. kAssignable maps each table
 * entry to a command index, and AssignEntryOf searches it in reverse. MatchAssignedKey and
 * ActiveKeyOf read table values through that mapping. KeyName turns a value into text from its
 * modifier bits and KeyCodeName. CommandListEntry and CommandMenuEntry join a command's text with
 * that name through WithKey. Every lookup reads Settings().keyAssign when it is called; the file
 * keeps no state of its own.
 */
#include "window/KeyAssign.h"

#include "text/ExtSjis.h"
#include "window/CommandTable.h"

namespace {

// Entry i of the stored table belongs to command kAssignable[i]; for example, entry 4 is command
// 3. Reordering this array changes which stored value belongs to which command.
constexpr unsigned kAssignable[kKeyAssignCount] = {0, 19, 20, 21, 3,  4,  5,  1,  2,  6, 7,
                                                   8, 9,  10, 11, 12, 13, 14, 15, 16, 22};
constexpr size_t kListNameBytes = 127;

// Both the generic codes and the left/right codes count as modifiers, so pressing a modifier on
// its own never reaches the table comparison.
bool IsModifierKey(UINT key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU ||
           (key >= VK_LSHIFT && key <= VK_RMENU);
}

// The key the table stores for the key pressed: the keypad's digits and slash are the main
// keyboard's.
UINT StoredKeyOf(UINT key) {
    // For example, VK_NUMPAD5 is stored and matched as '5', so a key assigned from either digit
    // row answers to both.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return '0' + (key - VK_NUMPAD0);
    if (key == VK_DIVIDE) return VK_OEM_2;
    return key;
}

const wchar_t* NamedKey(UINT key) {
    switch (key) {
        case VK_BACK: return L"Backspace";
        case VK_TAB: return L"Tab";
        case VK_RETURN: return L"Enter";
        case VK_ESCAPE: return L"Esc";
        case VK_SPACE: return L"Space";
        case VK_PRIOR: return L"PageUp";
        case VK_NEXT: return L"PageDown";
        case VK_END: return L"End";
        case VK_HOME: return L"Home";
        case VK_LEFT: return L"←";
        case VK_UP: return L"↑";
        case VK_RIGHT: return L"→";
        case VK_DOWN: return L"↓";
        case VK_INSERT: return L"Insert";
        case VK_DELETE: return L"Delete";
        case VK_OEM_1: return L":";
        case VK_OEM_PLUS: return L";";
        case VK_OEM_COMMA: return L"<";
        case VK_OEM_PERIOD: return L">";
        case VK_OEM_2: return L"/";
        case VK_OEM_3: return L"@";
        case VK_OEM_4: return L"[";
        case VK_OEM_5: return L"\\";
        case VK_OEM_6: return L"]";
        case VK_OEM_7: return L"^";
        default: return nullptr;
    }
}

// Codes without a printable name of their own (the keypad's operators, the OEM keys of other
// layouts, the reserved codes) are shown as nothing.
bool HasEmptyName(UINT key) {
    return (key >= 127 && key <= 185) || key == 189 || (key >= 193 && key <= 218) || key >= 223;
}

// The leading characters of text whose editor text form fits in limit bytes.
std::wstring CutToTextBytes(const wchar_t* text, size_t limit) {
    std::wstring cut;
    size_t bytes = 0;
    // Each character's encoded length comes from EncodeTextUnit, and the loop stops before the
    // first character that would pass the limit, so a multi-byte character is never split. With
    // 126 bytes used and a 2-byte character next, 128 > 127 stops the cut there.
    for (const wchar_t* p = text; *p; ++p) {
        char encoded[kEscapeLength];
        const size_t length = static_cast<size_t>(EncodeTextUnit(*p, encoded));
        if (bytes + length > limit) break;
        bytes += length;
        cut.push_back(*p);
    }
    return cut;
}

// The text comes back unchanged when command k has no active key; otherwise the separator and the
// key's name are appended.
std::wstring WithKey(std::wstring text, unsigned k, const wchar_t* separator) {
    const uint16_t key = ActiveKeyOf(k);
    if (key != 0) text += separator + KeyName(key);
    return text;
}

}  // namespace

unsigned AssignableCommand(int entry) {
    // An entry outside 0 to kKeyAssignCount-1 gives ~0u.
    return entry >= 0 && entry < kKeyAssignCount ? kAssignable[entry] : ~0u;
}

int AssignEntryOf(unsigned k) {
    // This is a linear search that returns the first entry holding k.
    for (int entry = 0; entry < kKeyAssignCount; ++entry)
        if (kAssignable[entry] == k) return entry;
    return -1;
}

unsigned MatchAssignedKey(const uint16_t (&table)[kKeyAssignCount], UINT virtualKey, bool shift,
                          bool ctrl, bool alt) {
    // Codes above 0xFF are refused because they would spill into the modifier bits of the packed
    // value.
    if (IsModifierKey(virtualKey) || virtualKey > kKeyCodeMask) return 0;
    // Plain keys and Shift-only keys are never looked up.
    if (!ctrl && !alt) return 0;
    // For example, Ctrl+Shift+A packs to 0x41 | 0x100 | 0x200 = 0x341. A table value with kKeyOff
    // set can never equal a packed value, so an entry that is switched off never matches.
    const uint16_t value = static_cast<uint16_t>(StoredKeyOf(virtualKey) | (shift ? kKeyShift : 0) |
                                                 (ctrl ? kKeyCtrl : 0) | (alt ? kKeyAlt : 0));
    // When two entries hold the same value, the first one wins.
    for (int entry = 0; entry < kKeyAssignCount; ++entry)
        if (table[entry] == value) return kCommandIdBase + kAssignable[entry];
    return 0;
}

unsigned LookupAssignedKey(UINT virtualKey) {
    // GetKeyState returns a negative value while the key's high bit is set, meaning the key is
    // down.
    return MatchAssignedKey(Settings().keyAssign, virtualKey, GetKeyState(VK_SHIFT) < 0,
                            GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
}

std::wstring KeyCodeName(UINT key) {
    // Named keys are checked first, so VK_OEM_2 shows as "/". Function keys are numbered from
    // VK_F1, so VK_F5 gives "F5". Any remaining code is shown as the character with the same
    // value, so 0x41 gives "A".
    if (const wchar_t* name = NamedKey(key)) return name;
    if (key >= VK_F1 && key <= VK_F12) return L"F" + std::to_wstring(key - VK_F1 + 1);
    if (key == 0 || key > kKeyCodeMask || HasEmptyName(key)) return {};
    return std::wstring(1, static_cast<wchar_t>(key));
}

std::wstring KeyName(uint16_t value) {
    const UINT key = value & kKeyCodeMask;
    // The prefix order is always Ctrl, Alt, Shift, whatever the bit order; 0x341 names
    // "Ctrl+Shift+A".
    if ((value & kKeyOff) || key == 0) return {};
    std::wstring name;
    if (value & kKeyCtrl) name += L"Ctrl+";
    if (value & kKeyAlt) name += L"Alt+";
    if (value & kKeyShift) name += L"Shift+";
    return name + KeyCodeName(key);
}

uint16_t ActiveKeyOf(unsigned k) {
    const int entry = AssignEntryOf(k);
    if (entry < 0) return 0;
    const uint16_t value = Settings().keyAssign[entry];
    // Returns 0 for a command outside the table, for an entry switched off, and for an entry with
    // no key code.
    return (value & kKeyOff) || (value & kKeyCodeMask) == 0 ? 0 : value;
}

std::wstring CommandListEntry(unsigned k, KeyNameSeparator separator) {
    const CommandInfo* command = FindCommand(k);
    if (!command) return {};
    // The name is cut before the key name is appended, so the key name itself is never shortened.
    return WithKey(CutToTextBytes(CommandListName(*command), kListNameBytes), k,
                   separator == KeyNameSeparator::Tab ? L"\t" : L"  ");
}

std::wstring CommandMenuEntry(unsigned k) {
    const CommandInfo* command = FindCommand(k);
    // A command without menuJapanese gets no menu entry, even when it carries a key.
    if (!command || !command->menuJapanese) return {};
    return WithKey(CommandMenuText(*command), k, L"\t");
}
