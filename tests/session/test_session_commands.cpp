// The command set over a live document on both engines: the window's command ids, the host's
// menu (slots 11-13, 19) and editing commands (slot 14), the dialogs, and the toolbar's reading
// of the caret.
#include <gtest/gtest.h>

#include <algorithm>

#include "HtmlCanon.h"
#include "SessionFixture.h"
#include "testhost/DialogDriver.h"
#include "testhost/HostMenu.h"
#include "testhost/MessageBoxWatcher.h"

namespace session_tests {
namespace {

constexpr int kUrlEdit = 3000;      // the hyperlink dialog's edit
constexpr int kFontSizeBox = 1138;  // the font dialog's size box
constexpr int kStrikeoutBox = 1040;

std::string Body(const std::wstring& inner) {
    return "<html><head></head><body>" + MailText(inner) + "</body></html>";
}

bool Has(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

class CommandTest : public SessionTest, public ::testing::WithParamInterface<int> {
protected:
    HWND Open(const std::wstring& inner) {
        EnterEngineWithCommands(GetParam());
        folder_ = MakeMailFolder("commands");
        return OpenMail(HeaderBlock({}), Body(inner), folder_);
    }
    // Sends a window command the way the toolbar and the keys do.
    void Command(HWND window, unsigned id) { SendMessageW(window, WM_COMMAND, id, 0); }
    // Waits until the body satisfies done (the engine library runs commands without waiting).
    template <typename Done>
    bool BodyBecomes(HWND window, Done done) {
        return window_tests::PumpUntil([&] { return done(BodyHtml(window)); }, 10000);
    }
    bool LogHas(const char* text) {
        for (const HostLogLine& line : host_->LogLines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Select all through the host's command, as its Edit menu does.
    void SelectAll(HWND window) { ASSERT_EQ(table_->ExecEditorCommand(window, 39), 1); }
    std::string folder_;
};

TEST_P(CommandTest, NumbersOutsideTheCommandSetAreRefusedWithoutTouchingTheMail) {
    HWND window = Open(L"<div>text</div>");
    ASSERT_NE(window, nullptr);
    const std::wstring before = BodyHtml(window);
    host_->modified.clear();
    host_->ClearLog();
    const struct {
        unsigned id;
        const char* logged;
    } ids[] = {{42223, "ExecCommand 23"},
               {42299, "ExecCommand 99"},
               {42316, "ExecCommand 116"},
               {42399, "ExecCommand 199"}};
    for (const auto& c : ids) {
        Command(window, c.id);
        EXPECT_TRUE(LogHas(c.logged)) << c.id;
    }
    EXPECT_EQ(table_->ExecHostCommand(window, 23), 0);
    EXPECT_EQ(table_->ExecHostCommand(window, -5), 0);
    EXPECT_EQ(table_->ExecEditorCommand(window, 99999), 0);
    EXPECT_TRUE(host_->modified.empty()) << "the modified service is never called";
    EXPECT_EQ(BodyHtml(window), before);
}

TEST_P(CommandTest, ColoursComeFromTheSettingsAsRedGreenBlue) {
    HWND window = Open(L"<div>colour me</div>");
    ASSERT_NE(window, nullptr);
    SelectAll(window);
    host_->modified.clear();
    Command(window, 42302);  // text colour 02: green, 0x008000
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& body) {
        return Has(body, L"#008000") || Has(body, L"rgb(0, 128, 0)");
    })) << Utf8Of(BodyHtml(window));
    EXPECT_EQ(host_->modified, std::vector<int>{1});
    EXPECT_TRUE(KillTimer(window, 100)) << "the toolbar refresh is armed";
}

TEST_P(CommandTest, AHyperlinkNeedsSelectedTextAndStartsFromASelectedAddress) {
    // The selected address holds quotes, which the engine library hands over escaped.
    HWND window = Open(L"<div>http://example.com/?q=&quot;a&quot;</div>");
    ASSERT_NE(window, nullptr);
    {
        MessageBoxWatcher boxes;
        Command(window, 42212);
        ASSERT_TRUE(boxes.WaitFor(1));
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::wstring>{
                      L"ハイパーリンクを設定する前に、対象の文字列を選択してください。"});
        EXPECT_EQ(boxes.Seen()[0].caption, L"HTMLメール編集アドイン");
    }
    EXPECT_FALSE(Has(BodyHtml(window), L"<a")) << "no link without a selection";
    SelectAll(window);
    std::wstring shown;
    {
        DialogDriver driver(kUrlEdit, [&](HWND dialog) {
            shown = DialogDriver::ControlText(dialog, kUrlEdit);
            DialogDriver::SetControlText(dialog, kUrlEdit, L"https://example.org/link");
            return IDOK;
        });
        Command(window, 42212);
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(shown, L"http://example.com/?q=\"a\"") << "the address whole, its quotes included";
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& body) {
        return Has(body, L"href=\"https://example.org/link\"");
    })) << Utf8Of(BodyHtml(window));
}

TEST_P(CommandTest, OtherSelectedTextStartsTheLinkEmptyAndCancelChangesNothing) {
    HWND window = Open(L"<div>see the page</div>");
    ASSERT_NE(window, nullptr);
    SelectAll(window);
    const std::wstring before = BodyHtml(window);
    host_->modified.clear();
    std::wstring shown = L"unread";
    {
        DialogDriver driver(kUrlEdit, [&](HWND dialog) {
            shown = DialogDriver::ControlText(dialog, kUrlEdit);
            return IDCANCEL;
        });
        Command(window, 42212);
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(shown, L"");
    EXPECT_EQ(BodyHtml(window), before);
    EXPECT_TRUE(host_->modified.empty());
}

TEST_P(CommandTest, TheFontDialogCancelledChangesNothing) {
    HWND window = Open(L"<div><b>bold</b> text</div>");
    ASSERT_NE(window, nullptr);
    SelectAll(window);
    const std::wstring before = BodyHtml(window);
    host_->modified.clear();
    std::vector<std::wstring> sizes;
    std::wstring selected;
    bool strikeoutEnabled = true;
    {
        DialogDriver driver(kFontSizeBox, [&](HWND dialog) {
            HWND box = GetDlgItem(dialog, kFontSizeBox);
            const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[16] = {};
                SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                sizes.push_back(text);
            }
            selected = DialogDriver::ControlText(dialog, kFontSizeBox);
            strikeoutEnabled = IsWindowEnabled(GetDlgItem(dialog, kStrikeoutBox)) != FALSE;
            return IDCANCEL;
        });
        Command(window, 42200);
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(sizes, (std::vector<std::wstring>{L"8", L"10", L"12", L"14", L"18", L"24", L"36"}));
    EXPECT_EQ(selected, L"12") << "the document's 16 pixels";
    EXPECT_FALSE(strikeoutEnabled);
    EXPECT_EQ(BodyHtml(window), before);
    EXPECT_TRUE(host_->modified.empty());
}

TEST_P(CommandTest, TheFocusIsBackInTheEditingAreaWhenADialogCloses) {
    // A toolbar button leaves the focus in the editing area; the dialog hands it to its owner
    // when it closes, and the user would then type into nowhere.
    HWND window = Open(L"<div>word</div>");
    ASSERT_NE(window, nullptr);
    const struct {
        unsigned id;
        int control;
        int button;
    } dialogs[] = {
        {42212, kUrlEdit, IDOK}, {42212, kUrlEdit, IDCANCEL}, {42200, kFontSizeBox, IDCANCEL}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(testing::Message() << d.id << " closed with " << d.button);
        SelectAll(window);
        HWND area = table_->GetEngineWindow(window);
        SetFocus(area);
        ASSERT_EQ(GetFocus(), area);
        {
            DialogDriver driver(d.control, [&](HWND dialog) {
                if (d.control == kUrlEdit)
                    DialogDriver::SetControlText(dialog, kUrlEdit, L"https://example.org/");
                return d.button;
            });
            Command(window, d.id);
            EXPECT_TRUE(driver.Done());
        }
        EXPECT_EQ(GetFocus(), area);
    }
    EXPECT_TRUE(Has(BodyHtml(window), L"href=\"https://example.org/\""))
        << Utf8Of(BodyHtml(window));
}

TEST_P(CommandTest, TheToolbarReadsTheFormatWhereTheCaretMoves) {
    HWND window = Open(
        L"<div>aa<b>bb</b>cc<font size=\"5\">dd</font><font color=\"#ff0000\">ee</font>ff</div>");
    ASSERT_NE(window, nullptr);
    const struct {
        int rights;  // caret moves right from the start of the text
        bool bold;
        int points;
    } cases[] = {{1, false, 12}, {3, true, 12}, {7, false, 18}, {9, false, 12}, {11, false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rights << " moves right");
        PressKey(window, VK_HOME, true);
        for (int i = 0; i < c.rights; ++i) PressKey(window, VK_RIGHT);
        SeamFormat format{};
        const bool read = window_tests::PumpUntil(
            [&] {
                return ToolbarFormat(window, &format) && format.bold == c.bold &&
                       format.points == c.points;
            },
            5000);
        EXPECT_TRUE(read) << "bold " << format.bold << " points " << format.points;
        EXPECT_EQ(format.states[0], c.bold ? 1 : 0) << "the Bold button's state";
        EXPECT_EQ(format.states[1], 0) << "Italic";
    }
}

TEST_P(CommandTest, TheHostMenuIsNamedAndCheckedAlike) {
    HWND window = Open(L"<div><b><i>both</i></b></div>");
    ASSERT_NE(window, nullptr);
    HostMenu menu(host_->ParentWindow(), table_, window);
    PressKey(window, VK_HOME, true);
    PressKey(window, VK_RIGHT);
    SeamFormat format{};
    ASSERT_TRUE(window_tests::PumpUntil(
        [&] { return ToolbarFormat(window, &format) && format.bold; }, 5000));
    SendMessageW(host_->ParentWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.Format()),
                 1);
    wchar_t text[64] = {};
    GetMenuStringW(menu.Format(), HostMenu::kFormatFirstId + 6, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"消し線(&S)") << "row 6 is Strikeout";
    GetMenuStringW(menu.Format(), HostMenu::kFormatFirstId, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"フォント(&F)...");
    const struct {
        int row;
        bool checked;
    } rows[] = {{3, true}, {4, true}, {5, false}, {6, false}, {0, false}, {1, false}};
    for (const auto& r : rows) {
        const UINT state =
            GetMenuState(menu.Format(), HostMenu::kFormatFirstId + r.row, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_CHECKED) != 0, r.checked) << "row " << r.row;
    }
    // An item of the menu runs its row's command: row 3 is Bold, which takes the bold away.
    SelectAll(window);
    const std::wstring before = BodyHtml(window);
    host_->modified.clear();
    SendMessageW(host_->ParentWindow(), WM_COMMAND, HostMenu::kFormatFirstId + 3, 0);
    EXPECT_TRUE(BodyBecomes(window, [&](const std::wstring& body) { return body != before; }))
        << Utf8Of(before);
    EXPECT_EQ(host_->modified, std::vector<int>{1});
}

TEST_P(CommandTest, InsertImageGoesThroughTheHostsFileDialog) {
    HWND window = Open(L"<div>text</div>");
    ASSERT_NE(window, nullptr);
    host_->modified.clear();
    // Cancelled: nothing happens.
    Command(window, 42213);
    ASSERT_EQ(host_->openDialogTitles.size(), 1u);
    EXPECT_EQ(host_->openDialogTitles[0], MailText(L"画像の挿入"));
    EXPECT_EQ(host_->openDialogFilters[0],
              MailText(L"画像ファイル (*.png;*.jpg;*.jpeg)|*.png;*.jpg;*.jpeg|"));
    EXPECT_TRUE(host_->modified.empty());
    // A picture from outside the mail is inserted and attached.
    const std::wstring dir = host_->BaseFolder() + L"Elsewhere\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    host_->nextOpenFile = MailText(WritePicture(dir + L"chosen.png"));
    Command(window, 42213);
    EXPECT_TRUE(
        BodyBecomes(window, [](const std::wstring& body) { return Has(body, L"chosen.png"); }));
    EXPECT_NE(CurrentMail().header.find("chosen.png"), std::string::npos) << CurrentMail().header;
    EXPECT_EQ(host_->modified, std::vector<int>{1});
}

TEST_P(CommandTest, DeletingAPictureTakesItsAttachmentAway) {
    EnterEngineWithCommands(GetParam());
    // The host's Delete command, and the Delete key as the host's message loop offers it.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the Delete key" : "the host's Delete command");
        folder_ = MakeMailFolder(byKey ? "deletekey" : "delete");
        WritePicture(MailDirectory(folder_) + L"Attach\\first.png");
        HWND window = OpenMail(HeaderBlock({"Attach\\first.png"}),
                               Body(L"<div><img src=\"first.png\"></div>"), folder_);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(CurrentMail().header.find("X-Attach: Attach\\first.png"), std::string::npos);
        MessageBoxWatcher boxes(IDYES);
        SelectAll(window);
        if (byKey) {
            MSG key{table_->GetEngineWindow(window), WM_KEYDOWN, VK_DELETE, 1, 0, {}};
            EXPECT_EQ(table_->PreTranslateEditorMessage(window, &key), 1)
                << "the editor takes the key";
        } else {
            EXPECT_EQ(table_->ExecEditorCommand(window, 45), 1);
        }
        EXPECT_TRUE(
            BodyBecomes(window, [](const std::wstring& body) { return !Has(body, L"<img"); }));
        table_->PreSaveMail(window);
        ReadMail(window, folder_);
        EXPECT_EQ(CurrentMail().header.find("first.png"), std::string::npos)
            << CurrentMail().header;
    }
}

TEST_P(CommandTest, TheHostsCaretKeysMoveTheCaretWhereTheEngineTakesThem) {
    HWND window = Open(L"<div>aa<b>bb</b></div>");
    ASSERT_NE(window, nullptr);
    // Ctrl+End, then one to the left: inside the bold text.
    const int end = table_->ExecEditorCommand(window, 24);
    const int left = table_->ExecEditorCommand(window, 17);
    if (GetParam() == 1) {
        // The engine library takes its keys from its own window only.
        EXPECT_EQ(end, 0);
        EXPECT_EQ(left, 0);
        return;
    }
    ASSERT_EQ(end, 1);
    ASSERT_EQ(left, 1);
    SeamFormat format{};
    EXPECT_TRUE(window_tests::PumpUntil(
        [&] { return ToolbarFormat(window, &format) && format.bold; }, 5000));
    // Ctrl+Home: the start, plain text.
    ASSERT_EQ(table_->ExecEditorCommand(window, 23), 1);
    ASSERT_EQ(table_->ExecEditorCommand(window, 16), 1);
    EXPECT_TRUE(window_tests::PumpUntil(
        [&] { return ToolbarFormat(window, &format) && !format.bold; }, 5000));
}

// After the outdent and list commands the IE view's paragraph at the caret is written as the DIV
// the editor writes everywhere; the engine library carries these commands out by itself.
TEST_P(CommandTest, AnOutdentLeavesDivParagraphsOnTheIeView) {
    HWND window = Open(L"<p>para</p>");
    ASSERT_NE(window, nullptr);
    PressKey(window, VK_HOME, true);
    PressKey(window, VK_RIGHT);
    Command(window, 42202);
    if (GetParam() == 2) {
        EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& body) {
            return Has(body, L"<div>para</div>") && !Has(body, L"<p>");
        })) << Utf8Of(BodyHtml(window));
    } else {
        // The page runs the engine's formatting script before the body read sent after it.
        EXPECT_TRUE(Has(BodyHtml(window), L"<p>para</p>")) << Utf8Of(BodyHtml(window));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CommandTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return EngineName(info.param);
                         });

// One sequence of commands leaves equivalent documents on both engines.
class CommandSequence : public SessionTest {
protected:
    std::vector<std::wstring> Run(int engine) {
        EnterEngineWithCommands(engine);
        const std::string folder = MakeMailFolder("sequence");
        HWND window =
            OpenMail(HeaderBlock({}), Body(L"<div>one two</div><div>three four</div>"), folder);
        EXPECT_NE(window, nullptr);
        if (!window) return {};
        auto command = [&](unsigned id) { SendMessageW(window, WM_COMMAND, id, 0); };
        table_->ExecEditorCommand(window, 39);  // select all
        command(42203);                         // bold
        command(42204);                         // italic
        command(42302);                         // a colour
        EditingCommand(window, L"FontSize", L"5");
        EditingCommand(window, L"FontName", L"Arial");
        command(42207);  // a list
        command(42207);  // and back
        command(42201);  // indent
        command(42202);  // outdent
        {
            DialogDriver driver(kUrlEdit, [](HWND dialog) {
                DialogDriver::SetControlText(dialog, kUrlEdit, L"https://example.com/");
                return IDOK;
            });
            command(42212);  // a link
        }
        PressKey(window, VK_END, true);  // to the end, as the user's keys
        // The engine library takes keys and commands on separate roads: the line must wait for
        // the selection to be gone.
        window_tests::PumpUntil([&] { return table_->HasSelection(window) == 0; }, 10000);
        command(42211);  // a horizontal line
        table_->ExecEditorCommand(window, 39);
        command(42214);                         // remove formatting
        table_->ExecEditorCommand(window, 35);  // undo
        table_->ExecEditorCommand(window, 36);  // redo
        const std::wstring body = BodyHtml(window);
        std::vector<std::wstring> tokens = CanonicalTokens(body);
        WindowTest::TearDown();
        return tokens;
    }
};

TEST_F(CommandSequence, GivesEquivalentDocumentsOnBothEngines) {
    const std::vector<std::wstring> ieView = Run(2);
    const std::vector<std::wstring> library = Run(1);
    ASSERT_FALSE(ieView.empty());
    EXPECT_EQ(JoinLines(ieView), JoinLines(library));
    // What the sequence leaves: the link and the line, the formatting removed again by the redo.
    const std::wstring all = JoinLines(ieView);
    for (const wchar_t* part : {L"https://example.com/", L"<hr>", L"one two", L"three four"})
        EXPECT_TRUE(Has(all, part)) << Utf8Of(part) << "\n" << Utf8Of(all);
    EXPECT_FALSE(Has(all, L"<b>")) << Utf8Of(all);
}

}  // namespace
}  // namespace session_tests
