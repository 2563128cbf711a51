// The user's own keys in open editor windows on both engines: a key assigned (and the settings
// accepted) runs its command at once in the editing area, the header fields take only their
// few, the host's menu names the keys, Alt+Backspace undoes, and what the engine library's key
// notification hands to the host and to the header fields.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "testhost/HostMenu.h"
#include "testhost/TestHost.h"

namespace session_tests {
namespace {

// Table entries (the order of the key-assignment list) and values.
constexpr int kFontFaceEntry = 1, kBoldEntry = 4, kStrikeoutEntry = 18;
constexpr unsigned kCtrlQ = 0x0251, kCtrlF = 0x0246, kCtrlB = 0x0242, kCtrlAltK = 0x064B;
constexpr UINT kFirstHeaderEdit = 1013;  // the edit of the first row
constexpr UINT kToEdit = 1015;           // the edit of the third row

std::string Body(const std::wstring& inner) {
    return "<html><head></head><body>" + MailText(inner) + "</body></html>";
}

bool Has(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

bool IsBold(const std::wstring& body) {
    return Has(body, L"<b>") || Has(body, L"<strong>") || Has(body, L"font-weight: bold") ||
           Has(body, L"font-weight: 700");
}

bool IsStruck(const std::wstring& body) {
    return Has(body, L"<strike>") || Has(body, L"<s>") || Has(body, L"line-through");
}

// Modifier keys held in the thread's keyboard state while the object lives.
class Held {
public:
    Held(bool ctrl, bool shift, bool alt) {
        GetKeyboardState(saved_);
        BYTE keys[256];
        memcpy(keys, saved_, sizeof keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
        keys[VK_MENU] = keys[VK_LMENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    ~Held() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

class KeyTest : public SessionTest, public ::testing::WithParamInterface<int> {
protected:
    HWND Open(const std::wstring& inner) {
        EnterEngineWithCommands(GetParam());
        folder_ = MakeMailFolder("keys");
        HWND window = OpenMail(HeaderBlock({}), Body(inner), folder_);
        if (HMODULE module = host_->EditorModule())
            assign_ = reinterpret_cast<AssignKey>(GetProcAddress(module, "SeamAssignKey"));
        if (!assign_) ADD_FAILURE() << "the test copy of the editor library";
        return window;
    }
    // As the user does on the key-assignment page, then accepts the sheet.
    void Assign(int entry, unsigned value) {
        if (assign_) assign_(entry, value);
    }
    // A key as the host's message loop hands it on: the editor's pre-translation (slot 10)
    // first, then, when the editor left it, the target window itself. Slot 10's answer.
    int HostKey(HWND window, HWND target, UINT message, UINT key, bool ctrl, bool shift, bool alt) {
        Held held(ctrl, shift, alt);
        const LPARAM data = 1 | (alt ? (1 << 29) : 0);
        MSG m{target, message, key, data, 0, {}};
        const int used = table_->PreTranslateEditorMessage(window, &m);
        if (!used) SendMessageW(target, message, key, data);
        return used;
    }
    int BodyKey(HWND window, UINT key, bool ctrl, bool shift = false, bool alt = false) {
        return HostKey(window, table_->GetEngineWindow(window), alt ? WM_SYSKEYDOWN : WM_KEYDOWN,
                       key, ctrl, shift, alt);
    }
    void SelectAll(HWND window) { ASSERT_EQ(table_->ExecEditorCommand(window, 39), 1); }
    template <typename Done>
    bool BodyBecomes(HWND window, Done done) {
        return window_tests::PumpUntil([&] { return done(BodyHtml(window)); }, 10000);
    }

    using AssignKey = int(PMCALL*)(int, unsigned);
    AssignKey assign_ = nullptr;
    std::string folder_;
};

TEST_P(KeyTest, AnAssignedKeyRunsItsCommandAtOnceWithExactlyItsModifiers) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    SelectAll(window);
    struct Press {
        const char* what;
        UINT key;
        bool ctrl, shift, alt;
    };
    // Assigned but switched off, and with other modifiers: nothing happens.
    Assign(kBoldEntry, kCtrlQ | 0x0800);
    Assign(kStrikeoutEntry, kCtrlAltK);
    const Press nothing[] = {{"Ctrl+Q switched off", 'Q', true, false, false},
                             {"Ctrl+K is not Ctrl+Alt+K", 'K', true, false, false},
                             {"Ctrl+Shift+Alt+K neither", 'K', true, true, true}};
    for (const Press& p : nothing) {
        SCOPED_TRACE(p.what);
        BodyKey(window, p.key, p.ctrl, p.shift, p.alt);
    }
    // Switched on: the keys run Bold and Strikeout on the selected word. The keys above were
    // handled before this one: once its bold shows, a wrong strikeout would show too, and a Bold
    // run by the switched-off key would have been taken back by this one.
    Assign(kBoldEntry, kCtrlQ);
    BodyKey(window, 'Q', true);
    EXPECT_TRUE(BodyBecomes(window, IsBold)) << Utf8Of(BodyHtml(window));
    EXPECT_FALSE(IsStruck(BodyHtml(window))) << Utf8Of(BodyHtml(window));
    BodyKey(window, 'K', true, false, true);
    EXPECT_TRUE(BodyBecomes(window, IsStruck)) << Utf8Of(BodyHtml(window));
}

TEST_P(KeyTest, AHeaderFieldTakesOnlyTheFontBoxKeys) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    EditorWindow* record = Record(window);
    ASSERT_NE(record->headerPane, nullptr);
    Assign(kBoldEntry, kCtrlB);
    Assign(kFontFaceEntry, kCtrlF);
    SelectAll(window);
    HWND edit = GetDlgItem(record->headerPane, kFirstHeaderEdit);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    HostKey(window, edit, WM_KEYDOWN, 'B', true, false, false);
    // A command the key ran would reach the document before this read of it.
    EXPECT_FALSE(IsBold(BodyHtml(window))) << "Bold is not run from a header field";
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(HostKey(window, edit, WM_KEYDOWN, 'F', true, false, false), 1);
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == record->fontNameCombo || IsChild(record->fontNameCombo, focus))
        << "the font name box has the focus";
    EXPECT_TRUE(SendMessageW(record->fontNameCombo, CB_GETDROPPEDSTATE, 0, 0)) << "its list open";
    SendMessageW(record->fontNameCombo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_P(KeyTest, TheHostMenuAndItsRowsNameTheKeys) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    HostMenu menu(host_->ParentWindow(), table_, window);
    wchar_t text[64] = {};
    menu.Open(menu.Format());
    GetMenuStringW(menu.Format(), HostMenu::kFormatFirstId + 3, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"太字(&B)") << "the default keys are switched off";
    Assign(kBoldEntry, kCtrlQ);
    Assign(kStrikeoutEntry, kCtrlAltK);
    menu.Open(menu.Format());
    const struct {
        int row;
        const wchar_t* text;
    } rows[] = {{3, L"太字(&B)\tCtrl+Q"}, {6, L"消し線(&S)\tCtrl+Alt+K"}, {4, L"イタリック(&I)"}};
    for (const auto& r : rows) {
        GetMenuStringW(menu.Format(), HostMenu::kFormatFirstId + r.row, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, r.text) << r.row;
        char name[64] = {};
        ASSERT_EQ(table_->GetHostCommandName(0, r.row, name, sizeof name), 1);
        EXPECT_EQ(WideOf(name), r.text) << "slot 11, row " << r.row;
    }
}

TEST_P(KeyTest, AltBackspaceUndoesAndAltShiftBackspaceRedoes) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    SelectAll(window);
    SendMessageW(window, WM_COMMAND, 42203, 0);  // Bold
    ASSERT_TRUE(BodyBecomes(window, IsBold)) << Utf8Of(BodyHtml(window));
    EXPECT_EQ(BodyKey(window, VK_BACK, false, false, true), 1);
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return !IsBold(b); }))
        << Utf8Of(BodyHtml(window));
    EXPECT_EQ(BodyKey(window, VK_BACK, false, true, true), 1);
    EXPECT_TRUE(BodyBecomes(window, IsBold)) << Utf8Of(BodyHtml(window));
}

INSTANTIATE_TEST_SUITE_P(Engines, KeyTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(EngineName(info.param));
                         });

// What the engine library's key notification does with keys the editor does not run itself.
class EngineKeyTest : public KeyTest {};

TEST_P(EngineKeyTest, UnassignedKeysGoToTheHostsAcceleratorsAndEscToTheHostWindow) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    host_->accelerators = {{VK_F3, 40111}, {'C', 40}};  // 40: the host's copy command
    host_->hostCommands.clear();
    host_->acceleratorKeys.clear();
    BodyKey(window, VK_F3, false);
    window_tests::PumpUntil([&] { return !host_->hostCommands.empty(); }, 2000);
    EXPECT_EQ(host_->hostCommands, std::vector<int>{40111}) << "posted to the host window";
    BodyKey(window, 'C', true);
    // The host's lookup and the post it may make happen in one step; the queue is then emptied.
    window_tests::PumpUntil([&] { return host_->acceleratorKeys.size() >= 2; }, 5000);
    window_tests::Pump(0);
    EXPECT_EQ(host_->hostCommands, std::vector<int>{40111})
        << "a document command stays with the engine";
    EXPECT_EQ(host_->acceleratorKeys, (std::vector<int>{VK_F3, 'C'}));
    Assign(kBoldEntry, kCtrlQ);
    BodyKey(window, 'Q', true);
    EXPECT_EQ(host_->acceleratorKeys.size(), 2u) << "an assigned key never reaches the host";
    // Esc asks the host window to close. The browser layer reports Esc only in combinations
    // (plain Esc goes to the page as a character), so it is pressed with Ctrl here.
    BodyKey(window, VK_ESCAPE, true);
    EXPECT_TRUE(window_tests::PumpUntil([&] { return host_->closeRequests == 1; }, 2000));
    EXPECT_EQ(host_->acceleratorKeys.size(), 2u);
    EXPECT_TRUE(IsWindow(window));
}

TEST_P(EngineKeyTest, ShiftTabGoesToTheLastShownHeaderField) {
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    EditorWindow* record = Record(window);
    ASSERT_NE(record->headerPane, nullptr);
    table_->ShowEditorWindow(window);
    SetFocus(table_->GetEngineWindow(window));
    BodyKey(window, VK_TAB, false, true);
    // From, Subject and To are shown; Cc and Bcc are folded away.
    HWND to = GetDlgItem(record->headerPane, kToEdit);
    EXPECT_TRUE(window_tests::PumpUntil([&] { return GetFocus() == to; }, 2000));
    EXPECT_EQ(record->currentField, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineKeyTest, ::testing::Values(1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(EngineName(info.param));
                         });

}  // namespace
}  // namespace session_tests
