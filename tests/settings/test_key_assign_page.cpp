// The key-assignment page on its own in a property sheet, driven with the messages a user's
// clicks and choices send: what it shows for each command, what each change stores, and the
// warning when the sheet applies keys without Ctrl or Alt.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <htmlhelp.h>
#include <prsht.h>

#include <string.h>

#include <string>
#include <vector>

#include "process/ProcessState.h"
#include "process/Settings.h"
#include "resources/KeyAssignPageIds.h"
#include "testhost/MessageBoxWatcher.h"
#include "window/KeyAssign.h"
#include "settings/KeyAssignPage.h"

namespace {

// Count of keys the choice combo offers: index 0 is the "none" entry, then 61 named keys and F1 to
// F12 at 62 to 73, which makes 74.
constexpr int kOfferedKeyCount = 74;
// List positions of the commands the tests drive, as the page lists them in table order.
constexpr int kBoldEntry = 4, kFontEntry = 0, kPastePlainEntry = 19, kFontFaceEntry = 1;

// Folder of the running test executable with its trailing backslash, so a relative fixture path
// can be appended; if the path holds no backslash, find_last_of gives npos, npos + 1 wraps to 0,
// and the result is empty.
std::wstring ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Reads one item's text from a list box or combo box through its length/text message pair; a bad
// index makes the length message return a negative error code, which yields an empty string.
std::wstring ItemText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
    const LRESULT length = SendMessageW(control, lengthMessage, index, 0);
    if (length < 0) return {};
    // One extra wide character leaves room for the terminator the text message writes, and the
    // resize below drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(control, textMessage, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The page alone in a modeless sheet, over the default table (or the one given); the process's
// table and language are put back afterwards.
class KeyAssignPageTest : public ::testing::Test {
protected:
    // Must run before anything touches page_; it saves the key table and the language fields first
    // so TearDown can restore them, and savedEnglish_ turning non-negative is what tells TearDown
    // that this save happened.
    void Open(bool english = false) {
        memcpy(savedTable_, Settings().keyAssign, sizeof savedTable_);
        savedEnglish_ = Process().englishTexts;
        savedResources_ = Process().resourceModule;
        if (english) {
            english_ =
                LoadLibraryW((ExeFolder() + L"fixtures\\engsub\\PmHtmlEditEngSub.dll").c_str());
            // ASSERT_ returns from this void helper only, so a missing fixture module leaves
            // sheet_ null and the test body runs on with no page.
            ASSERT_NE(english_, nullptr);
            Process().resourceModule = english_;
            Process().englishTexts = 1;
        }
        PROPSHEETPAGEW pageTemplate = KeyAssignPageTemplate();
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // PSH_MODELESS makes PropertySheetW return the sheet window at once, so the test can drive
        // it on this thread; PSH_HASHELP adds the Help button the help test clicks; Apply is
        // hidden, but PropSheet_Apply still applies the sheet.
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_HASHELP | PSH_NOAPPLYNOW;
        header.pszCaption = L"KeyAssignPageTest";
        header.nPages = 1;
        header.ppsp = &pageTemplate;
        sheet_ = reinterpret_cast<HWND>(PropertySheetW(&header));
        ASSERT_NE(sheet_, nullptr);
        page_ = PropSheet_GetCurrentPageHwnd(sheet_);
        ASSERT_NE(page_, nullptr);
    }

    // The restore is guarded by savedEnglish_, so a test that never called Open leaves the table
    // and language as they were.
    void TearDown() override {
        if (sheet_) DestroyWindow(sheet_);
        if (english_) FreeLibrary(english_);
        if (savedEnglish_ >= 0) {
            memcpy(Settings().keyAssign, savedTable_, sizeof savedTable_);
            Process().englishTexts = savedEnglish_;
            Process().resourceModule = savedResources_;
        }
    }

    HWND Item(int id) const { return GetDlgItem(page_, id); }
    bool Checked(int id) const { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }
    std::wstring ListText(int entry) const {
        return ItemText(Item(IDC_KEY_COMMANDS), LB_GETTEXTLEN, LB_GETTEXT, entry);
    }
    std::wstring KeyText(int index) const {
        return ItemText(Item(IDC_KEY_CHOICE), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
    }
    int KeyChosen() const {
        return static_cast<int>(SendMessageW(Item(IDC_KEY_CHOICE), CB_GETCURSEL, 0, 0));
    }
    // Linear search of the offered keys by their shown text; -1 when no entry matches.
    int KeyIndexOf(const wchar_t* name) const {
        for (int i = 0; i < kOfferedKeyCount; ++i)
            if (KeyText(i) == name) return i;
        return -1;
    }

    // What the user does.
    void SelectCommand(int entry) {
        // Setting the selection by message raises no LBN_SELCHANGE, so the notification a user's
        // click would send is posted by hand right after.
        SendMessageW(Item(IDC_KEY_COMMANDS), LB_SETCURSEL, entry, 0);
        SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_KEY_COMMANDS, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(IDC_KEY_COMMANDS)));
    }
    void ChooseKey(const wchar_t* name) {
        // ASSERT_ stops only this helper; the test then goes on without the key chosen.
        const int index = KeyIndexOf(name);
        ASSERT_GE(index, 0) << "no key named so";
        // As with the list, CB_SETCURSEL sends no CBN_SELCHANGE, so the page is told by hand.
        SendMessageW(Item(IDC_KEY_CHOICE), CB_SETCURSEL, index, 0);
        SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_KEY_CHOICE, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(IDC_KEY_CHOICE)));
    }
    // BM_CLICK toggles the box and notifies the page like a real click; clicking only on a
    // mismatch makes this idempotent, so SetBox(id, true) on a ticked box sends nothing.
    void SetBox(int id, bool on) {
        if (Checked(id) != on) SendMessageW(Item(id), BM_CLICK, 0, 0);
    }

    // Snapshot of the controls for the selected command: the enabled box, the three modifier
    // boxes, the chosen key's text, and whether the key choice is enabled.
    struct Shown {
        bool on, shift, ctrl, alt;
        std::wstring key;
        bool controlsEnabled;
    };
    // When nothing is chosen, KeyChosen is negative and KeyText turns that into an empty key name.
    Shown Showing() const {
        return {Checked(IDC_KEY_ENABLED), Checked(IDC_KEY_SHIFT),
                Checked(IDC_KEY_CTRL),    Checked(IDC_KEY_ALT),
                KeyText(KeyChosen()),     IsWindowEnabled(Item(IDC_KEY_CHOICE)) != FALSE};
    }

    HWND sheet_ = nullptr;
    HWND page_ = nullptr;
    HMODULE english_ = nullptr;
    // Sized from the process table's entry count so that both memcpy calls copy the whole table.
    uint16_t savedTable_[kKeyAssignCount] = {};
    // -1 until Open saves the process state; TearDown restores only when it is non-negative.
    int savedEnglish_ = -1;
    HMODULE savedResources_ = nullptr;
};

TEST_F(KeyAssignPageTest, ListsTheCommandsAndTheKeysItOffers) {
    // Entries not listed are value-initialised to 0. The low byte holds the key; 0x0200 is Ctrl,
    // 0x0400 Alt, 0x0100 Shift, and 0x0800 switches the entry off. So 0x0A46 is an off entry and
    // lists no key, 0x0242 lists Ctrl+B, and 0x06BF lists Ctrl+Alt+/.
    const uint16_t table[kKeyAssignCount] = {0, 0x0A46, 0x0A4D, 0, 0x0242, 0, 0, 0x06BF};
    memcpy(Settings().keyAssign, table, sizeof table);
    Open();
    EXPECT_EQ(SendMessageW(Item(IDC_KEY_COMMANDS), LB_GETCOUNT, 0, 0), kKeyAssignCount);
    EXPECT_EQ(ListText(0), L"フォント...");
    EXPECT_EQ(ListText(kFontFaceEntry), L"フォント名ボックスの選択") << "switched off: no key";
    EXPECT_EQ(ListText(kBoldEntry), L"太字\tCtrl+B");
    EXPECT_EQ(ListText(7), L"インデントを増やす\tCtrl+Alt+/");
    EXPECT_EQ(ListText(20), L"背景色指定メニュー表示");
    EXPECT_EQ(SendMessageW(Item(IDC_KEY_COMMANDS), LB_GETCURSEL, 0, 0), 0) << "the first command";
    ASSERT_EQ(SendMessageW(Item(IDC_KEY_CHOICE), CB_GETCOUNT, 0, 0), kOfferedKeyCount);
    const std::vector<std::pair<int, const wchar_t*>> keys = {
        {0, L"なし"},    {1, L"0"},      {10, L"9"},     {11, L"A"},      {36, L"Z"},
        {37, L"<"},      {38, L">"},     {39, L"["},     {40, L"\\"},     {41, L"]"},
        {42, L"^"},      {43, L"/"},     {44, L"Space"}, {45, L"Delete"}, {46, L"Backspace"},
        {47, L"Insert"}, {48, L"Enter"}, {49, L"Esc"},   {50, L"Home"},   {51, L"End"},
        {52, L"Tab"},    {53, L";"},     {54, L":"},     {55, L"@"},      {56, L"←"},
        {57, L"↑"},      {58, L"→"},     {59, L"↓"},     {60, L"PageUp"}, {61, L"PageDown"},
        {62, L"F1"},     {73, L"F12"}};
    // Checks a sample of the 74 offered keys: both ends, the punctuation run, the named keys, the
    // arrows, and F1 and F12.
    for (const auto& [index, name] : keys) EXPECT_EQ(KeyText(index), name) << index;
}

struct ShowCase {
    const char* what;
    uint16_t value;
    bool on, shift, ctrl, alt;
    const wchar_t* key;
};

TEST_F(KeyAssignPageTest, SelectingACommandShowsItsValue) {
    const ShowCase cases[] = {
        {"no key", 0, false, false, true, false, L"なし"},
        {"no key, switched off", 0x0800, false, false, true, false, L"なし"},
        {"Ctrl+B on", 0x0242, true, false, true, false, L"B"},
        {"Ctrl+B off", 0x0A42, false, false, true, false, L"B"},
        {"Alt+Shift+F5", 0x0574, true, true, false, true, L"F5"},
        {"Shift+F5, kept though never run", 0x0174, true, true, false, false, L"F5"},
        {"a key the list does not offer", 0x0290, true, false, true, false, L"なし"},
    };
    // Case i goes to table entry i + 1, leaving entry 0 at 0, so every SelectCommand below moves
    // the selection away from the command selected on opening.
    uint16_t table[kKeyAssignCount] = {};
    for (size_t i = 0; i < std::size(cases); ++i) table[i + 1] = cases[i].value;
    memcpy(Settings().keyAssign, table, sizeof table);
    Open();
    // For "Ctrl+B off", 0x0A42 carries 0x0800, so the enabled box is clear while Ctrl and B are
    // still shown. 0x0290 has Ctrl but a key byte the combo lacks, so the key shows as none. A
    // value of 0 shows Ctrl ticked even though no modifier is stored.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ShowCase& c = cases[i];
        SCOPED_TRACE(c.what);
        SelectCommand(static_cast<int>(i + 1));
        const Shown shown = Showing();
        EXPECT_EQ(shown.on, c.on);
        EXPECT_EQ(shown.shift, c.shift);
        EXPECT_EQ(shown.ctrl, c.ctrl);
        EXPECT_EQ(shown.alt, c.alt);
        EXPECT_EQ(shown.key, c.key);
        // Every control that edits the key follows the enabled box: the key choice, the modifier
        // boxes and the label are enabled only while the entry is on.
        EXPECT_EQ(shown.controlsEnabled, c.on);
        EXPECT_EQ(IsWindowEnabled(Item(IDC_KEY_ALT)) != FALSE, c.on);
        EXPECT_EQ(IsWindowEnabled(Item(IDC_KEY_LABEL)) != FALSE, c.on);
    }
}

TEST_F(KeyAssignPageTest, EachChangeIsStoredAtOnceAndRewritesTheEntry) {
    // Bold's default is 0x0A42, which is Ctrl+B with 0x0800 set, so it starts off; entries past 6
    // are 0.
    const uint16_t defaults[kKeyAssignCount] = {0, 0x0A46, 0x0A4D, 0, 0x0A42, 0x0A49, 0x0A55};
    memcpy(Settings().keyAssign, defaults, sizeof defaults);
    Open();
    // Bold's default Ctrl+B switched on, then moved to Ctrl+Shift+D, then off again.
    SelectCommand(kBoldEntry);
    SetBox(IDC_KEY_ENABLED, true);
    // Ticking the box only clears 0x0800: 0x0A42 becomes 0x0242. The change is written to the
    // process table at once, without Apply.
    EXPECT_EQ(Settings().keyAssign[kBoldEntry], 0x0242);
    EXPECT_EQ(ListText(kBoldEntry), L"太字\tCtrl+B");
    EXPECT_EQ(SendMessageW(Item(IDC_KEY_COMMANDS), LB_GETCURSEL, 0, 0), kBoldEntry)
        << "the rewritten entry stays selected";
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_KEY_CHOICE)));
    ChooseKey(L"D");
    SetBox(IDC_KEY_SHIFT, true);
    // Choosing D and ticking Shift gives 0x0200 (Ctrl) | 0x0100 (Shift) | 0x44 (D) = 0x0344.
    EXPECT_EQ(Settings().keyAssign[kBoldEntry], 0x0344);
    EXPECT_EQ(ListText(kBoldEntry), L"太字\tCtrl+Shift+D");
    SetBox(IDC_KEY_ENABLED, false);
    // Unticking adds 0x0800 back: 0x0344 | 0x0800 = 0x0B44. The list entry loses its key text, but
    // the stored key and modifiers remain.
    EXPECT_EQ(Settings().keyAssign[kBoldEntry], 0x0B44) << "kept, switched off";
    EXPECT_EQ(ListText(kBoldEntry), L"太字");
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_KEY_CHOICE)));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_KEY_SHIFT)));
    // A command without key shows Ctrl; switched on with "none" it stores 0.
    SelectCommand(kFontEntry);
    // An entry stored as 0 still shows Ctrl ticked, which is why a user who picks a key gets Ctrl
    // unless they clear it.
    EXPECT_TRUE(Showing().ctrl);
    SetBox(IDC_KEY_ENABLED, true);
    // Switched on while the key is "none", the entry stores 0 rather than Ctrl with no key.
    EXPECT_EQ(Settings().keyAssign[kFontEntry], 0);
    EXPECT_EQ(ListText(kFontEntry), L"フォント...");
    // "none" drops the modifiers with the key.
    SelectCommand(kFontFaceEntry);
    SetBox(IDC_KEY_ENABLED, true);
    EXPECT_EQ(Settings().keyAssign[kFontFaceEntry], 0x0246);
    ChooseKey(L"なし");
    // Choosing "none" zeroes the whole entry; the modifiers are not kept.
    EXPECT_EQ(Settings().keyAssign[kFontFaceEntry], 0);
    // Changes touch only the selected command's entry.
    for (int entry : {2, 3, 5, 6}) EXPECT_EQ(Settings().keyAssign[entry], defaults[entry]) << entry;
}

TEST_F(KeyAssignPageTest, ApplyingKeysWithoutCtrlOrAltWarnsOnceAndKeepsThem) {
    uint16_t table[kKeyAssignCount] = {};
    table[kBoldEntry] = 0x0242;
    // Entries that are off, and an off entry with no key, are not checked for missing Ctrl or Alt.
    table[2] = 0x0A4D;  // off: never warned about
    table[3] = 0x0800;
    memcpy(Settings().keyAssign, table, sizeof table);
    Open();
    {
        // Scoped in its own block so this watcher is gone before the second one below starts
        // counting.
        MessageBoxWatcher boxes;
        PropSheet_Apply(sheet_);
        EXPECT_EQ(boxes.Count(), 0u) << "every key on has Ctrl or Alt";
    }
    // The page ticks Ctrl for a new key, so both commands must untick it: each one then has a key
    // but neither Ctrl nor Alt.
    SelectCommand(kPastePlainEntry);
    SetBox(IDC_KEY_ENABLED, true);
    ChooseKey(L"F5");
    SetBox(IDC_KEY_CTRL, false);
    SetBox(IDC_KEY_SHIFT, true);
    SelectCommand(kFontEntry);
    SetBox(IDC_KEY_ENABLED, true);
    ChooseKey(L"Q");
    SetBox(IDC_KEY_CTRL, false);
    // F5 with Shift is 0x0100 | 0x74 = 0x0174; Q with nothing is 0x0051.
    ASSERT_EQ(Settings().keyAssign[kPastePlainEntry], 0x0174);
    ASSERT_EQ(Settings().keyAssign[kFontEntry], 0x0051);
    MessageBoxWatcher boxes;
    PropSheet_Apply(sheet_);
    // One warning covers every offending entry; applying does not reset either entry, as the
    // checks after this show.
    ASSERT_EQ(boxes.Count(), 1u) << "one box for both keys";
    const SeenMessageBox box = boxes.Seen()[0];
    EXPECT_EQ(box.text, L"CtrlもAltも組み合わせてないキー割り当ては無効扱いになります。");
    EXPECT_EQ(box.icon != nullptr, true);
    EXPECT_EQ(Settings().keyAssign[kPastePlainEntry], 0x0174) << "kept";
    EXPECT_EQ(ListText(kPastePlainEntry), L"書式無し貼り付け\tShift+F5");
}

TEST_F(KeyAssignPageTest, TheEnglishPageComesFromTheEnglishModule) {
    uint16_t table[kKeyAssignCount] = {};
    // On and carrying Shift but neither Ctrl nor Alt, so Apply below must warn, here in the
    // English text.
    table[kBoldEntry] = 0x0110;  // Shift alone
    table[kFontFaceEntry] = 0x0246;
    memcpy(Settings().keyAssign, table, sizeof table);
    // The labels, the key names and the warning all come from the loaded English module in place
    // of the built-in Japanese resources.
    Open(true);
    wchar_t label[64] = {};
    GetDlgItemTextW(page_, IDC_KEY_ENABLED, label, 64);
    EXPECT_STREQ(label, L"Assign a ke&y");
    EXPECT_EQ(KeyText(0), L"none");
    EXPECT_EQ(ListText(kFontFaceEntry), L"Select Font face list\tCtrl+F");
    MessageBoxWatcher boxes;
    PropSheet_Apply(sheet_);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              L"Key assignments that do not combine Ctrl and Alt will be ignored.");
}

// Help on the page opens the compiled help beside the editor.
TEST_F(KeyAssignPageTest, HelpOpensTheHelpViewer) {
    Open();
    // A help window left open by an earlier test would satisfy the wait below by itself.
    ASSERT_EQ(FindWindowW(L"HH Parent", nullptr), nullptr);
    SendMessageW(GetDlgItem(sheet_, IDHELP), BM_CLICK, 0, 0);
    HWND help = nullptr;
    // Polls for up to 30 seconds. The sheet is modeless on this thread, so its queued messages are
    // pumped here, or the Help click would never be handled.
    for (DWORD start = GetTickCount(); !help && GetTickCount() - start < 30000;) {
        help = FindWindowW(L"HH Parent", nullptr);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(10);
    }
    ASSERT_NE(help, nullptr);
    using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    // GetModuleHandleW finds the help control only if the click loaded it; HH_CLOSE_ALL through
    // its HtmlHelpW then closes the viewer so it does not outlive the test.
    if (HMODULE viewer = GetModuleHandleW(L"hhctrl.ocx")) {
        auto close = reinterpret_cast<HtmlHelpProc>(GetProcAddress(viewer, "HtmlHelpW"));
        if (close) close(nullptr, nullptr, HH_CLOSE_ALL, 0);
    }
}

// Records the tab stops the page gives its list.
WNDPROC g_listProc = nullptr;
// Global because the subclass procedure below has no other place to put what it sees.
std::vector<int> g_tabStops;
LRESULT CALLBACK RecordTabStops(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    // The page sets a single tab stop, so with wParam 1, lParam points at one int in dialog units;
    // the message is then passed on unchanged.
    if (message == LB_SETTABSTOPS && wParam == 1)
        g_tabStops.push_back(*reinterpret_cast<const int*>(lParam));
    return CallWindowProcW(g_listProc, list, message, wParam, lParam);
}

TEST_F(KeyAssignPageTest, TheTabStopFollowsTheListWidthAfterADpiChange) {
    Open();
    HWND list = Item(IDC_KEY_COMMANDS);
    g_tabStops.clear();
    // The list is subclassed only after Open, so only tab stops set after that point are recorded.
    g_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordTabStops)));
    RECT window{};
    GetWindowRect(list, &window);
    const int base = LOWORD(GetDialogBaseUnits());
    for (const int width : {300, 450}) {
        SCOPED_TRACE(width);
        SetWindowPos(list, nullptr, 0, 0, width, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        // Sent straight to the page so it recomputes the tab stop from the list's new width.
        SendMessageW(page_, WM_DPICHANGED_AFTERPARENT, 0, 0);
        RECT client{};
        GetClientRect(list, &client);
        ASSERT_FALSE(g_tabStops.empty());
        // The tab stop is two thirds of the client width, in quarter dialog units. For example, a
        // client width of 296 with base unit 8 gives 296 * 2 / 3 = 197, then 197 * 4 / 8 = 98.
        EXPECT_EQ(g_tabStops.back(), client.right * 2 / 3 * 4 / base);
        g_tabStops.clear();
    }
    // Puts the original window procedure back before TearDown destroys the sheet.
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

}  // namespace
