// The key assignment's pure rules: which command a key runs under a table, how keys are named,
// and the list entries of the page, the tooltips and the host menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/KeyAssign.h"

namespace {

// The table as stored by default: five keys, all switched off.
constexpr uint16_t kDefaultTable[kKeyAssignCount] = {
    0, 0x0A46, 0x0A4D, 0, 0x0A42, 0x0A49, 0x0A55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Swaps the process's table for one test and puts it back.
class TableSwap {
public:
    // Copies the process table into saved_ before overwriting it. The reference-to-array parameter
    // only accepts a table of exactly kKeyAssignCount entries, so sizeof saved_ fits both copies.
    explicit TableSwap(const uint16_t (&table)[kKeyAssignCount]) {
        memcpy(saved_, Settings().keyAssign, sizeof saved_);
        memcpy(Settings().keyAssign, table, sizeof saved_);
    }
    // Runs when the scope ends, including after a failed ASSERT returns from the test. Later tests
    // then see the process table as it was.
    ~TableSwap() { memcpy(Settings().keyAssign, saved_, sizeof saved_); }

private:
    // The process table as it stood before the swap.
    uint16_t saved_[kKeyAssignCount];
};

// AssignEntryOf must invert AssignableCommand on every entry. For example, entry 1 gives command
// 19 and AssignEntryOf(19) gives 1 back.
TEST(KeyAssign, TheOrderOfAssignableCommands) {
    const unsigned order[] = {0, 19, 20, 21, 3,  4,  5,  1,  2,  6, 7,
                              8, 9,  10, 11, 12, 13, 14, 15, 16, 22};
    for (int entry = 0; entry < kKeyAssignCount; ++entry) {
        EXPECT_EQ(AssignableCommand(entry), order[entry]) << entry;
        EXPECT_EQ(AssignEntryOf(order[entry]), entry);
    }
    // Commands with no entry in the table map to -1.
    EXPECT_EQ(AssignEntryOf(17), -1) << "Help takes no key";
    EXPECT_EQ(AssignEntryOf(18), -1) << "Setup/About takes no key";
    EXPECT_EQ(AssignEntryOf(23), -1);
}

// Table values pack the key and its state. The low byte is the virtual key, 0x0100 is Shift,
// 0x0200 is Ctrl and 0x0400 is Alt, so 0x0742 is Ctrl+Alt+Shift+B. The 0x0800 bit, as in 0x0A42,
// switches the entry off.
struct LookupCase {
    const char* what;
    int entry;       // where the value goes (-1: default table only)
    uint16_t value;  // the stored value
    UINT key;
    bool shift, ctrl, alt;
    unsigned expected;  // command id, 0 for none
};

// A stored key matches only with exactly its modifiers, and only when Ctrl or Alt is among them.
// Keypad digits and keypad divide stand for the main keys, while modifier keys themselves and
// codes above 255 never match.
TEST(KeyAssign, LookupMatchesExactlyTheKeysSwitchedOn) {
    // These are table entries, not commands. The expected id is 42200 plus the entry's command:
    // kBold is entry 4, command 3, so it expects 42203, and kBack is entry 20, command 22, so it
    // expects 42222.
    constexpr int kBold = 4, kFontFace = 1, kPastePlain = 19, kBack = 20, kIndent = 7;
    const LookupCase cases[] = {
        {"default table: Ctrl+B is off", -1, 0, 'B', false, true, false, 0},
        {"default table: Ctrl+F is off", -1, 0, 'F', false, true, false, 0},
        {"default table: Ctrl+M is off", -1, 0, 'M', false, true, false, 0},
        {"Bold on as Ctrl+B", kBold, 0x0242, 'B', false, true, false, 42203},
        {"Ctrl+Shift+B is not Ctrl+B", kBold, 0x0242, 'B', true, true, false, 0},
        {"Ctrl+Alt+B is not Ctrl+B", kBold, 0x0242, 'B', false, true, true, 0},
        {"B alone never", kBold, 0x0242, 'B', false, false, false, 0},
        {"Ctrl+B switched off", kBold, 0x0A42, 'B', false, true, false, 0},
        {"keypad 5 with Ctrl is Ctrl+5", kFontFace, 0x0235, VK_NUMPAD5, false, true, false, 42219},
        {"keypad 0 with Alt is Alt+0", kBack, 0x0430, VK_NUMPAD0, false, false, true, 42222},
        {"keypad divide is the slash key", kIndent, 0x02BF, VK_DIVIDE, false, true, false, 42201},
        {"the slash key itself", kIndent, 0x02BF, VK_OEM_2, false, true, false, 42201},
        {"keypad 5 is not the key 5 without Ctrl", kFontFace, 0x0035, VK_NUMPAD5, false, false,
         false, 0},
        {"Shift+F5 is stored but never matches", kPastePlain, 0x0174, VK_F5, true, false, false, 0},
        {"F5 alone never matches", kPastePlain, 0x0074, VK_F5, false, false, false, 0},
        {"Alt+Shift+F5 matches", kPastePlain, 0x0574, VK_F5, true, false, true, 42216},
        {"Ctrl itself never", kBold, 0x0211, VK_CONTROL, false, true, false, 0},
        {"Shift itself never", kBold, 0x0310, VK_SHIFT, true, true, false, 0},
        {"left Alt itself never", kBold, 0x06A4, VK_LMENU, false, true, true, 0},
        {"a key above 255 never", kBold, 0x0242, 0x142, false, true, false, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t table[kKeyAssignCount];
        memcpy(table, kDefaultTable, sizeof table);
        // Entry -1 leaves the default table untouched, so those cases test that its five stored
        // keys are all off.
        if (c.entry >= 0) table[c.entry] = c.value;
        EXPECT_EQ(MatchAssignedKey(table, c.key, c.shift, c.ctrl, c.alt), c.expected);
    }
}

// A zeroed table holds no keys, so only entries 5 and 9 can match here. Both hold Ctrl+I: entry 5
// (command 4, id 42204) comes first; once it is off, entry 9 (command 6, id 42206) matches.
TEST(KeyAssign, TheFirstEqualEntryWins) {
    uint16_t table[kKeyAssignCount] = {};
    table[5] = 0x0249;  // Italic
    table[9] = 0x0249;  // Ordered list
    EXPECT_EQ(MatchAssignedKey(table, 'I', false, true, false), 42204u);
    table[5] |= kKeyOff;
    EXPECT_EQ(MatchAssignedKey(table, 'I', false, true, false), 42206u)
        << "an entry switched off lets the next one match";
}

// LookupAssignedKey takes Shift, Ctrl and Alt from the calling thread's keyboard state and the
// table from Settings(). SetKeyboardState lets the test press Ctrl without real input.
TEST(KeyAssign, LookupReadsTheThreadsModifiersAndTheProcesssTable) {
    uint16_t table[kKeyAssignCount] = {};
    table[4] = 0x0242;  // Bold: Ctrl+B
    TableSwap swap(table);
    BYTE saved[256], keys[256];
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof keys);
    for (const bool ctrl : {false, true}) {
        // The 0x80 bit marks a key as down. Shift and Alt are cleared so that only Ctrl decides
        // the match.
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = keys[VK_MENU] = 0;
        SetKeyboardState(keys);
        EXPECT_EQ(LookupAssignedKey('B'), ctrl ? 42203u : 0u) << "ctrl " << ctrl;
    }
    // Puts back the thread's real key state. The swap restores the table afterwards, when it
    // leaves scope.
    SetKeyboardState(saved);
}

struct NameCase {
    uint16_t value;
    const wchar_t* name;
};

// Modifiers are named in the order Ctrl, Alt, Shift. Codes 0x70 to 0x7B become F1 to F12, and
// other codes fall back to the character of their code, or to nothing. A switched-off value or key
// byte 0 gives an empty name even with modifiers.
TEST(KeyAssign, KeyNames) {
    const NameCase cases[] = {
        {0x0242, L"Ctrl+B"},
        {0x0742, L"Ctrl+Alt+Shift+B"},
        {0x0530, L"Alt+Shift+0"},
        {0x0174, L"Shift+F5"},
        {0x0270, L"Ctrl+F1"},
        {0x027B, L"Ctrl+F12"},
        {0x0208, L"Ctrl+Backspace"},
        {0x0209, L"Ctrl+Tab"},
        {0x020D, L"Ctrl+Enter"},
        {0x021B, L"Ctrl+Esc"},
        {0x0220, L"Ctrl+Space"},
        {0x0221, L"Ctrl+PageUp"},
        {0x0222, L"Ctrl+PageDown"},
        {0x0223, L"Ctrl+End"},
        {0x0224, L"Ctrl+Home"},
        {0x0225, L"Ctrl+←"},
        {0x0226, L"Ctrl+↑"},
        {0x0227, L"Ctrl+→"},
        {0x0228, L"Ctrl+↓"},
        {0x022D, L"Ctrl+Insert"},
        {0x022E, L"Ctrl+Delete"},
        {0x02BA, L"Ctrl+:"},
        {0x02BB, L"Ctrl+;"},
        {0x02BC, L"Ctrl+<"},
        {0x02BE, L"Ctrl+>"},
        {0x02BF, L"Ctrl+/"},
        {0x02C0, L"Ctrl+@"},
        {0x02DB, L"Ctrl+["},
        {0x02DC, L"Ctrl+\\"},
        {0x02DD, L"Ctrl+]"},
        {0x02DE, L"Ctrl+^"},
        {0x0261, L"Ctrl+a"},  // keypad 1: the character of its code
        {0x027F, L"Ctrl+"},   // 127: no name of its own
        {0x02B9, L"Ctrl+"},   // 185
        {0x02BD, L"Ctrl+"},   // VK_OEM_MINUS, 189
        {0x02C1, L"Ctrl+"},   // 193
        {0x02DA, L"Ctrl+"},   // 218
        {0x02DF, L"Ctrl+"},   // 223
        {0x02FF, L"Ctrl+"},   // 255
        {0x0A42, L""},        // switched off
        {0x0200, L""},        // no key
        {0x0000, L""},
    };
    // std::hex makes a failure report the value the way the table above writes it.
    for (const NameCase& c : cases) EXPECT_EQ(KeyName(c.value), c.name) << std::hex << c.value;
}

struct EntryCase {
    unsigned command;
    uint16_t value;  // its table value
    // Nonzero picks the English command texts through Process().englishTexts.
    int english;
    KeyNameSeparator separator;
    const wchar_t* entry;
};

// A list entry is the command text, then the separator and key name when the entry is on. Shift+B
// is shown although lookup never runs it. Commands without an entry, such as 17, show only their
// text.
TEST(KeyAssign, ListEntriesCarryTheActiveKey) {
    const EntryCase cases[] = {
        {3, 0x0242, 0, KeyNameSeparator::Tab, L"太字\tCtrl+B"},
        {3, 0x0242, 1, KeyNameSeparator::Spaces, L"Bold  Ctrl+B"},
        {3, 0x0A42, 0, KeyNameSeparator::Tab, L"太字"},
        {3, 0, 1, KeyNameSeparator::Tab, L"Bold"},
        {3, 0x0142, 1, KeyNameSeparator::Tab, L"Bold\tShift+B"},  // kept and shown, never run
        {19, 0x0446, 0, KeyNameSeparator::Tab, L"フォント名ボックスの選択\tAlt+F"},
        {13, 0x0249, 1, KeyNameSeparator::Spaces, L"Insert Image...  Ctrl+I"},
        {17, 0, 1, KeyNameSeparator::Tab, L"Help..."},
        {23, 0, 0, KeyNameSeparator::Tab, L""},
    };
    // englishTexts is process-wide, so it is saved here and restored after the loop.
    const int savedLanguage = Process().englishTexts;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.command);
        uint16_t table[kKeyAssignCount] = {};
        // Commands without an entry (-1) leave the table all zero.
        if (AssignEntryOf(c.command) >= 0) table[AssignEntryOf(c.command)] = c.value;
        // Declared inside the loop, so each case installs its own table and restores the previous
        // one before the next case.
        TableSwap swap(table);
        Process().englishTexts = c.english;
        EXPECT_EQ(CommandListEntry(c.command, c.separator), c.entry);
    }
    Process().englishTexts = savedLanguage;
}

// A menu entry carries the command's mnemonic text, then a tab and the key when it is on. Command
// 19 has list text but no menu text, so its menu entry is empty.
TEST(KeyAssign, MenuEntriesCarryTheActiveKey) {
    uint16_t table[kKeyAssignCount] = {};
    table[AssignEntryOf(3)] = 0x0242;
    table[AssignEntryOf(4)] = 0x0A49;
    TableSwap swap(table);
    const int savedLanguage = Process().englishTexts;
    Process().englishTexts = 0;
    EXPECT_EQ(CommandMenuEntry(3), L"太字(&B)\tCtrl+B");
    EXPECT_EQ(CommandMenuEntry(4), L"イタリック(&I)") << "switched off";
    EXPECT_EQ(CommandMenuEntry(18), L"設定/バージョン情報...");
    EXPECT_EQ(CommandMenuEntry(19), L"") << "no menu text";
    Process().englishTexts = savedLanguage;
}

}  // namespace
