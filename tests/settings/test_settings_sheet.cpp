// The settings sheet, shown for real and worked from a background thread the way a user works
// it (page changes, clicks, typing, choices, OK and Cancel), in both interface languages.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SettingsChild.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "resources/KeyAssignPageIds.h"
#include "resources/SettingsPageIds.h"
#include "settings/FontListField.h"
#include "settings/SettingsSheet.h"
#include "settings/VersionText.h"
#include "support/BoxCheckedTest.h"
#include "support/HelpWindows.h"
#include "testhost/DialogDriver.h"
#include "testhost/HostFiles.h"
#include "testhost/SheetControls.h"
#include "testhost/TestHost.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"

namespace {

// Browser emulation key under both hives; the host executable's value in it selects the engine
// version.
constexpr wchar_t kEmulationKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// The host executable's emulation value in one hive, put back as it was at the end.
class EmulationValue {
public:
    // Records whether the key and the value existed, so the destructor can put either one back
    // exactly.
    explicit EmulationValue(HKEY hive) : hive_(hive) {
        HKEY key = nullptr;
        keyExisted_ = RegOpenKeyExW(hive_, kEmulationKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (keyExisted_) {
            DWORD size = sizeof old_;
            hadValue_ = RegQueryValueExW(key, L"Pellimor.exe", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    // A key that did not exist before is deleted outright; otherwise the old value is rewritten,
    // or removed if there was none.
    ~EmulationValue() {
        if (!keyExisted_) {
            RegDeleteKeyW(hive_, kEmulationKey);
            return;
        }
        if (hadValue_)
            Set(old_);
        else
            Remove();
    }
    // Creates the key if needed; a failure stops only this method, through ASSERT_EQ.
    void Set(DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hive_, kEmulationKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"Pellimor.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }
    void Remove() {
        HKEY key = nullptr;
        // Nothing to remove when the key is absent.
        if (RegOpenKeyExW(hive_, kEmulationKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
        RegDeleteValueW(key, L"Pellimor.exe");
        RegCloseKey(key);
    }
    void RemoveKey() { RegDeleteKeyW(hive_, kEmulationKey); }

private:
    HKEY hive_;
    bool keyExisted_ = false;
    bool hadValue_ = false;
    DWORD old_ = 0;
};

// nullopt when the value is missing or is not a DWORD, since RRF_RT_REG_DWORD rejects other types.
std::optional<DWORD> StoredDword(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", name,
                     RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// "(none)" marks a missing value, so it can be told apart from an empty stored string.
std::wstring StoredText(const wchar_t* name) {
    wchar_t text[1024] = {};
    // RegGetValueW takes the buffer size in bytes, not in characters.
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", name,
                     RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"(none)";
    return text;
}

struct Language {
    bool english;
    const char* name;
};

class SettingsSheet : public BoxCheckedTest, public ::testing::WithParamInterface<Language> {
protected:
    // The editor key is deleted before the settings are loaded, so each test starts from defaults;
    // the process state is saved before any field is changed.
    void SetUp() override {
        DeleteEditorKey();
        PrepareSettingsProcess();
        ProcessState& p = Process();
        saved_ = p;
        if (English()) {
            // Static, so the English resource module is loaded once for all English runs and kept;
            // as a data file, only its resources are used.
            static HMODULE english = LoadLibraryExW(
                (ProgramFolder() + L"fixtures\\engsub\\PmHtmlEditEngSub.dll").c_str(), nullptr,
                LOAD_LIBRARY_AS_DATAFILE);
            ASSERT_NE(english, nullptr);
            p.resourceModule = english;
            p.englishTexts = 1;
            p.applicationTitle = L"HTML mail Editor Addin";
        } else {
            p.englishTexts = 0;
            p.applicationTitle = L"HTMLメール編集アドイン";
        }
        p.windows7 = 1;
        // The host must exist before its services are stored in the process state that the sheet
        // uses.
        host_ = std::make_unique<TestHost>();
        p.services = host_->Services();
        // Zeroed before LoadSettings, so no value from an earlier test can survive a field the
        // load leaves unset.
        memset(&Settings(), 0, sizeof(EditorSettings));
        LoadSettings();
    }
    void TearDown() override {
        BoxCheckedTest::TearDown();
        // The host goes before the saved process state is restored.
        host_.reset();
        Process() = saved_;
        DeleteEditorKey();
    }

    bool English() const { return GetParam().english; }
    const wchar_t* Text(const wchar_t* japanese, const wchar_t* english) const {
        return English() ? english : japanese;
    }
    const wchar_t* RestartMessage() const {
        return Text(L"ブラウザエンジンの設定を反映させるために、Orvaneメールを再起動してください。",
                    L"Please restart OrvaneMail to reflect browser engine setting changes.");
    }

    // Shows the sheet; act works it on the driver's thread and returns the button to press.
    SheetResult Run(std::function<int(HWND sheet)> act, SheetStart start = kSheetGeneral) {
        // The driver runs act on its own thread while ShowSettingsSheet blocks this one, then
        // presses the button that act returns.
        DialogDriver driver(sheet::kTabControlId, std::move(act));
        const SheetResult result = ShowSettingsSheet(host_->ParentWindow(), start);
        EXPECT_TRUE(driver.Done());
        return result;
    }
    static HWND Page(HWND sheet, int templateId) {
        // Maps a page's template id to its tab index and switches the sheet to that page.
        return sheet::ShowPage(sheet, SheetPageIndex(templateId));
    }

    std::unique_ptr<TestHost> host_;
    ProcessState saved_;
};

INSTANTIATE_TEST_SUITE_P(Languages, SettingsSheet,
                         ::testing::Values(Language{false, "Japanese"}, Language{true, "English"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SettingsSheet, MultiLineCountIsKeptBetweenTwoAndTen) {
    struct Case {
        const wchar_t* typed;
        DWORD stored;
    } cases[] = {{L"1", 2}, {L"25", 10}, {L"", 2}, {L"7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << c.stored);
        // Reset before each run so the field always opens showing 5.
        Settings().multLineCount = 5;
        std::wstring shown;
        EXPECT_EQ(Run([&](HWND s) {
                      HWND page = Page(s, IDD_PAGE_GENERAL);
                      shown = sheet::Text(page, IDC_MULTI_COUNT);
                      sheet::SetText(page, IDC_MULTI_COUNT, c.typed);
                      return IDOK;
                  }),
                  kSheetAccepted);
        EXPECT_EQ(shown, L"5");
        EXPECT_EQ(Settings().multLineCount, c.stored);
        EXPECT_EQ(StoredDword(L"MultLineCount"), c.stored);
    }
}

TEST_P(SettingsSheet, UnlistedToolbarSizeShowsStandardAndIsKept) {
    // 16 matches no combo entry: the combo shows the standard size, and OK keeps 16 instead of
    // storing the shown choice.
    Settings().toolbarBig = 16;
    std::wstring shown;
    EXPECT_EQ(Run([&](HWND s) {
                  shown = sheet::Chosen(Page(s, IDD_PAGE_GENERAL), IDC_TOOLBAR_SIZE);
                  return IDOK;
              }),
              kSheetAccepted);
    EXPECT_EQ(shown, Text(L"標準サイズ(100%)", L"Standard(100%)"));
    EXPECT_EQ(Settings().toolbarBig, 16u);
    EXPECT_EQ(StoredDword(L"ToolbarBig"), 16u);
}

// The general page's boxes set or clear their own bits and leave the others; with the engine
// library the deselect-after-copy box is shown but cannot be changed.
TEST_P(SettingsSheet, GeneralPageBoxesChangeOnlyTheirOwnBits) {
    EditorSettings& r = Settings();
    // Bit 8 has no box on the page and must survive. The clicks clear 1 and set 2, giving 8 | 2 =
    // 10 as stored.
    r.multiLineHeader = 8 | 1;
    r.inlineViewable = 1;
    r.sentViewable = 0;
    r.detail = 8 | 1;
    // With engine 1, the deselect-after-copy box is shown ticked and disabled.
    r.engine = 1;
    r.autoUrlDetect = 1;
    bool deselectEnabled = true, deselectTicked = false;
    EXPECT_EQ(Run([&](HWND s) {
                  HWND page = Page(s, IDD_PAGE_GENERAL);
                  deselectEnabled = IsWindowEnabled(GetDlgItem(page, IDC_DESELECT_AFTER_COPY));
                  deselectTicked = sheet::Checked(page, IDC_DESELECT_AFTER_COPY);
                  for (int id : {IDC_MULTI_TO, IDC_MULTI_CC, IDC_INLINE_VIEWABLE, IDC_SENT_VIEWABLE,
                                 IDC_AUTO_URL})
                      sheet::Click(page, id);
                  return IDOK;
              }),
              kSheetAccepted);
    EXPECT_FALSE(deselectEnabled);
    EXPECT_TRUE(deselectTicked);
    EXPECT_EQ(r.multiLineHeader, 8u | 2u);
    EXPECT_EQ(r.inlineViewable, 0u);
    EXPECT_EQ(r.sentViewable, 1u);
    EXPECT_EQ(r.detail, 8u | 1u);
    EXPECT_EQ(r.autoUrlDetect, 0u);
    EXPECT_EQ(StoredDword(L"MultiLineHeader"), 10u);
}

TEST_P(SettingsSheet, CancelPutsKeyAssignmentsBackAndStoresNothing) {
    const EditorSettings before = Settings();
    uint16_t whileOpen = before.keyAssign[0];
    EXPECT_EQ(Run([&](HWND s) {
                  // The key assignment page changes the record as the user works it.
                  HWND keys = Page(s, IDD_KEY_ASSIGN);
                  sheet::Click(keys, IDC_KEY_ENABLED);
                  sheet::Choose(keys, IDC_KEY_CHOICE, 3);
                  // Read while the sheet is still open, to show that the key page has already
                  // written to the record before Cancel.
                  whileOpen = Settings().keyAssign[0];
                  HWND general = Page(s, IDD_PAGE_GENERAL);
                  sheet::SetText(general, IDC_STYLE_SHEET, L"body{color:red}");
                  sheet::Click(general, IDC_AUTO_URL);
                  return IDCANCEL;
              }),
              kSheetCancelled);
    EXPECT_NE(whileOpen, before.keyAssign[0]);
    // Cancel puts back the key table from the sheet's snapshot; the other pages' edits never reach
    // the record or the registry.
    EXPECT_EQ(memcmp(Settings().keyAssign, before.keyAssign, sizeof before.keyAssign), 0);
    EXPECT_STREQ(Settings().styleSheet, before.styleSheet);
    EXPECT_EQ(Settings().autoUrlDetect, before.autoUrlDetect);
    EXPECT_EQ(StoredText(L"StyleSheet"), L"(none)");
}

TEST_P(SettingsSheet, StyleSheetAloneNeedsNoRestart) {
    EXPECT_EQ(Run([&](HWND s) {
                  sheet::SetText(Page(s, IDD_PAGE_GENERAL), IDC_STYLE_SHEET,
                                 L"body{font-family:Tahoma}\r\n");
                  return IDOK;
              }),
              kSheetAccepted);
    EXPECT_STREQ(Settings().styleSheet, "body{font-family:Tahoma}\r\n");
    // The record keeps CR LF, but the registry text holds the line break as the two characters
    // checked here.
    EXPECT_EQ(StoredText(L"StyleSheet"), L"body{font-family:Tahoma}\x01\x02");
}

// Each character outside code page 932 takes a four-byte escape: the field holds as many whole
// escapes as fit, never a cut one.
TEST_P(SettingsSheet, StyleSheetReadBackFitsItsFieldInWholeCharacters) {
    EXPECT_EQ(Run([&](HWND s) {
                  sheet::SetText(Page(s, IDD_PAGE_GENERAL), IDC_STYLE_SHEET,
                                 std::wstring(200, L'\u0101'));
                  return IDOK;
              }),
              kSheetAccepted);
    const size_t bytes = strnlen(Settings().styleSheet, kStyleSheetSize);
    // Only whole four-byte escapes are kept, and one byte is left for the terminator. For example,
    // a field of 512 bytes would hold 511 / 4 = 127 characters, or 508 bytes. The 200 typed
    // characters are more than fit.
    EXPECT_EQ(bytes, (kStyleSheetSize - 1) / 4 * 4u);
    wchar_t back[kStyleSheetSize] = {};
    TextToWideBounded(back, Settings().styleSheet, kStyleSheetSize);
    EXPECT_EQ(std::wstring(back), std::wstring((kStyleSheetSize - 1) / 4, L'\u0101'));
}

// The shown pop-up menu of this process, or null when none appears in time.
HWND WaitForPopupMenu() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000) {
        // "#32768" is the system pop-up menu class; menus of other processes and hidden ones are
        // skipped. The search polls for up to 10 seconds.
        for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
             menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(menu, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(menu)) return menu;
        }
        Sleep(10);
    }
    return nullptr;
}

// The reset button's menu, worked with the keyboard: the first item puts the default style
// sheet (resource 3) into the field, the second the international one (resource 4); nothing is
// stored until OK.
TEST_P(SettingsSheet, ResetMenuPutsADefaultStyleSheetIntoTheField) {
    for (int downs : {1, 2}) {
        SCOPED_TRACE(downs);
        wchar_t expected[128] = {};
        // The expected text is taken from whichever resource module this language uses.
        LoadStringW(Process().resourceModule, downs == 1 ? 3 : 4, expected, 128);
        std::wstring inField, firstItem, secondItem;
        UINT defaultItem = 99;
        bool menuShown = false;
        EXPECT_EQ(
            Run([&](HWND s) {
                HWND page = Page(s, IDD_PAGE_GENERAL);
                sheet::SetText(page, IDC_STYLE_SHEET, L"x");
                // Posted, not sent: the menu runs modally on the sheet's thread, and a send would
                // block the driver until the menu closed.
                PostMessageW(GetDlgItem(page, IDC_STYLE_RESET), BM_CLICK, 0, 0);
                HWND menu = WaitForPopupMenu();
                menuShown = menu != nullptr;
                if (!menu) return IDCANCEL;
                HMENU items = reinterpret_cast<HMENU>(sheet::Send(menu, MN_GETHMENU, 0, 0));
                wchar_t text[128] = {};
                GetMenuStringW(items, 0, text, 128, MF_BYPOSITION);
                firstItem = text;
                GetMenuStringW(items, 1, text, 128, MF_BYPOSITION);
                secondItem = text;
                defaultItem = GetMenuDefaultItem(items, TRUE, 0);
                // The menu opens with nothing highlighted, so one Down highlights the first item
                // and two the second; Enter then picks it.
                for (int i = 0; i < downs; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
                const DWORD start = GetTickCount();
                // Waits up to 10 seconds for the pick to replace the "x" typed above.
                while (sheet::Text(page, IDC_STYLE_SHEET) == L"x" && GetTickCount() - start < 10000)
                    Sleep(10);
                inField = sheet::Text(page, IDC_STYLE_SHEET);
                return IDOK;
            }),
            kSheetAccepted);
        ASSERT_TRUE(menuShown);
        EXPECT_EQ(firstItem,
                  Text(L"標準にリセット(MS Pゴシック指定)", L"Reset to default(MS P Gothic font)"));
        EXPECT_EQ(secondItem, Text(L"外国語も表示出来るようにリセット(Tahoma font)",
                                   L"Reset for international(Tahoma font)"));
        EXPECT_EQ(defaultItem, 0u);
        EXPECT_EQ(inField, expected);
        wchar_t stored[kStyleSheetSize] = {};
        TextToWideBounded(stored, Settings().styleSheet, kStyleSheetSize);
        EXPECT_STREQ(stored, expected);
    }
}

// Each page has the sheet's Help button, which opens the compiled help (English users are sent
// to the online help first, which a test does not open).
TEST_P(SettingsSheet, HelpButtonOpensTheCompiledHelp) {
    // Skipped in English, where Help first sends the user to an online page.
    if (English()) GTEST_SKIP() << "English help opens the maker's online page first";
    HelpWindows windows;
    for (int page : {IDD_PAGE_GENERAL, IDD_PAGE_DEBUG}) {
        SCOPED_TRACE(page);
        HWND help = nullptr;
        EXPECT_EQ(Run([&](HWND s) {
                      Page(s, page);
                      // Posted to the sheet as the Help button's click, so the driver thread is
                      // free to poll.
                      PostMessageW(s, WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(GetDlgItem(s, IDHELP)));
                      for (DWORD start = GetTickCount(); !help && GetTickCount() - start < 30000;
                           Sleep(10))
                          help = FindWindowW(L"HH Parent", nullptr);
                      return IDCANCEL;
                  }),
                  kSheetCancelled);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(WaitVisible(help));
    }
}

TEST_P(SettingsSheet, EdgeDesignModeAsksForARestart) {
    // Clicking the box adds bit 4: 1 | 2 | 4 = 7, and the sheet ends asking the host to restart,
    // with one box titled with the application title.
    Settings().detail = 1 | 2;
    expectedBoxes = {RestartMessage()};
    EXPECT_EQ(Run([&](HWND s) {
                  sheet::Click(Page(s, IDD_PAGE_DEBUG), IDC_EDGE_DESIGN_MODE);
                  return IDOK;
              }),
              kSheetRestartHost);
    EXPECT_EQ(Settings().detail, 1u | 2u | 4u);
    EXPECT_EQ(StoredDword(L"Detail"), 7u);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].caption, Process().applicationTitle);
}

TEST_P(SettingsSheet, DebugPageSetsWindowReuseAndTheTemplateCountermeasure) {
    struct Case {
        DWORD reuse;
        bool clickReuse, clickMore, clickTemplate;
        DWORD reuseAfter, detailAfter;
    } cases[] = {
        {2, false, true, false, 1, 0},  // "more" cleared
        {0, true, false, true, 1, 2},
        {1, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Settings().reuseWindow = c.reuse;
        // detail is reset on each pass, so only the template click can set it.
        Settings().detail = 0;
        EXPECT_EQ(Run([&](HWND s) {
                      HWND page = Page(s, IDD_PAGE_DEBUG);
                      if (c.clickReuse) sheet::Click(page, IDC_REUSE_WINDOW);
                      if (c.clickMore) sheet::Click(page, IDC_REUSE_MORE);
                      if (c.clickTemplate) sheet::Click(page, IDC_TEMPLATE_FIX);
                      return IDOK;
                  }),
                  kSheetAccepted);
        EXPECT_EQ(Settings().reuseWindow, c.reuseAfter);
        EXPECT_EQ(Settings().detail, c.detailAfter);
    }
}

// What the display's fonts are, as the page's enumeration sees them.
struct DisplayFonts {
    std::vector<std::wstring> text;  // neither vertical nor symbol faces
    int vertical = 0;
    std::vector<std::wstring> symbol;
};

int CALLBACK CountFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* fonts = reinterpret_cast<DisplayFonts*>(param);
    // Faces whose names start with '@' are the vertical variants; symbol faces are counted apart
    // from text faces.
    if (font->lfFaceName[0] == L'@')
        ++fonts->vertical;
    else if (font->lfCharSet == SYMBOL_CHARSET)
        fonts->symbol.push_back(font->lfFaceName);
    else
        fonts->text.push_back(font->lfFaceName);
    // Returning non-zero continues the enumeration.
    return 1;
}

DisplayFonts EnumerateDisplayFonts() {
    DisplayFonts fonts;
    HDC dc = GetDC(nullptr);
    LOGFONTW all{};
    // DEFAULT_CHARSET with an empty face name enumerates every family, once for each of its
    // character sets, so a name can appear more than once in text.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, CountFamily, reinterpret_cast<LPARAM>(&fonts), 0);
    ReleaseDC(nullptr, dc);
    return fonts;
}

std::string ExtSjis(const std::wstring& wide) {
    // Four bytes for each wide character, plus a terminator, is enough for any escape; the string
    // is cut to the end pointer that WideToText returns.
    std::string text(wide.size() * 4 + 1, '\0');
    text.resize(static_cast<size_t>(
        WideToText(text.data(), wide.c_str(), static_cast<int>(wide.size())) - text.data()));
    return text;
}

TEST_P(SettingsSheet, FontListHasNoVerticalOrSymbolFacesAndKeepsTheTickedOnes) {
    const DisplayFonts fonts = EnumerateDisplayFonts();
    ASSERT_GE(fonts.text.size(), 2u);
    // The first and last text faces, sorted, with a name that no display font has placed between
    // them.
    std::vector<std::wstring> stored = {fonts.text.front(), fonts.text.back()};
    std::sort(stored.begin(), stored.end());
    BuildFontList({ExtSjis(stored[0]), "No Such Font", ExtSjis(stored[1])}, Settings().fontList);
    Settings().useFontList = 0;
    std::vector<std::wstring> items;
    std::vector<std::wstring> ticked;
    bool listEnabledBefore = true, listEnabledAfter = false;
    EXPECT_EQ(Run([&](HWND s) {
                  HWND page = Page(s, IDD_PAGE_FONTS);
                  HWND list = GetDlgItem(page, IDC_FONT_LIST);
                  listEnabledBefore = IsWindowEnabled(list);
                  const int count = static_cast<int>(sheet::Send(list, LVM_GETITEMCOUNT, 0, 0));
                  for (int i = 0; i < count; ++i) {
                      wchar_t text[300] = {};
                      LVITEMW item{};
                      item.pszText = text;
                      item.cchTextMax = 300;
                      sheet::Send(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
                      items.push_back(text);
                      const UINT state = static_cast<UINT>(
                          sheet::Send(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
                      // A state image of 2 is the checked box in a list view with check boxes, and
                      // 1 is unchecked.
                      if ((state >> 12) == 2) ticked.push_back(text);
                  }
                  // Only the first item ticked, and the list in use.
                  for (int i = 0; i < count; ++i) {
                      LVITEMW item{};
                      item.stateMask = LVIS_STATEIMAGEMASK;
                      // Only item 0 is left ticked, so OK must store just that one name.
                      item.state = INDEXTOSTATEIMAGEMASK(i == 0 ? 2 : 1);
                      sheet::Send(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
                  }
                  sheet::Click(page, IDC_USE_FONT_LIST);
                  listEnabledAfter = IsWindowEnabled(list);
                  return IDOK;
              }),
              kSheetAccepted);
    // The display has vertical faces: the page leaves them out.
    EXPECT_GT(fonts.vertical, 0);
    ASSERT_FALSE(items.empty());
    for (const std::wstring& name : items) {
        EXPECT_NE(name[0], L'@');
        // Ticked holds only the two real faces: the unknown name is not shown, so it drops out.
        EXPECT_EQ(std::count(fonts.symbol.begin(), fonts.symbol.end(), name), 0);
        EXPECT_EQ(std::count(items.begin(), items.end(), name), 1);  // each family once
    }
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, stored);
    // The list is disabled while useFontList is 0, and ticking the box enables it.
    EXPECT_FALSE(listEnabledBefore);
    EXPECT_TRUE(listEnabledAfter);
    EXPECT_EQ(Settings().useFontList, 1u);
    const std::vector<std::string> after = FontListNames(Settings().fontList);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], ExtSjis(items[0]));
}

TEST_P(SettingsSheet, InternetExplorer11FromTheLocalMachineIsShownAndNotWrittenAgain) {
    // Both hives are restored when the test ends.
    EmulationValue user(HKEY_CURRENT_USER), machine(HKEY_LOCAL_MACHINE);
    user.Remove();
    // The user hive has no value, so the shown engine comes from the machine's 11000.
    machine.Set(11000);
    Settings().engine = 2;
    std::wstring chosen, now;
    EXPECT_EQ(Run([&](HWND s) {
                  HWND page = Page(s, IDD_PAGE_ENGINE);
                  chosen = sheet::Chosen(page, IDC_ENGINE_COMBO);
                  now = sheet::Text(page, IDC_ENGINE_NOW);
                  sheet::Choose(page, IDC_ENGINE_COMBO, 2);
                  return IDOK;
              }),
              kSheetAccepted);
    EXPECT_EQ(chosen, L"Internet Explorer 11");
    EXPECT_EQ(now, Text(L"現在のブラウザエンジン = Internet Explorer 11",
                        L"Current browser engine = Internet Explorer 11"));
    // Re-choosing Internet Explorer 11 while the machine already has it writes nothing to the user
    // hive.
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 0u);
    EXPECT_EQ(Settings().engine, 2u);
}

TEST_P(SettingsSheet, InternetExplorer10WithoutTheUsersKeyFailsToWriteButKeepsTheEngine) {
    EmulationValue user(HKEY_CURRENT_USER), machine(HKEY_LOCAL_MACHINE);
    // Neither hive has a value, so the current engine shows as Internet Explorer 0; choosing
    // version 10 fails to write, and two boxes show in order.
    user.RemoveKey();
    machine.Remove();
    Settings().engine = 0;
    Settings().returnConv = 0;
    expectedBoxes = {
        Text(L"Internet Explorerブラウザエンジンのバージョンの変更（レジストリの書き換え）に"
             L"失敗しました。",
             L"Failed to change IE version setting."),
        RestartMessage()};
    std::wstring now;
    EXPECT_EQ(Run([&](HWND s) {
                  HWND page = Page(s, IDD_PAGE_ENGINE);
                  now = sheet::Text(page, IDC_ENGINE_NOW);
                  sheet::Choose(page, IDC_ENGINE_COMBO, 1);
                  sheet::Choose(page, IDC_BLANK_LINE_COMBO, 2);
                  return IDOK;
              }),
              kSheetRestartHost);
    EXPECT_EQ(now, Text(L"現在のブラウザエンジン = Internet Explorer 0",
                        L"Current browser engine = Internet Explorer 0"));
    // Despite the failed write, the record and the registry keep engine 2, while the blank-line
    // choice 2 is stored as usual.
    EXPECT_EQ(Settings().engine, 2u);
    EXPECT_EQ(Settings().returnConv, 2u);
    EXPECT_EQ(StoredDword(L"Engine"), 2u);
    HKEY key = nullptr;
    // The failed change leaves the user's emulation key absent.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_P(SettingsSheet, AutomaticEngineLeavesTheEmulationValueAlone) {
    EmulationValue user(HKEY_CURRENT_USER);
    user.Set(10000);
    Settings().engine = 2;
    expectedBoxes = {RestartMessage()};
    EXPECT_EQ(Run([&](HWND s) {
                  sheet::Choose(Page(s, IDD_PAGE_ENGINE), IDC_ENGINE_COMBO, 0);
                  return IDOK;
              }),
              kSheetRestartHost);
    EXPECT_EQ(Settings().engine, 0u);
    // Choosing automatic, index 0, stores engine 0 but leaves the user's 10000 as it was.
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 10000u);
}

TEST_P(SettingsSheet, SecondSheetIsRefusedWhileOneIsShown) {
    SheetResult second = kSheetAccepted;
    expectedBoxes = {Text(L"他の所で設定ダイアログが出ています。",
                          L"The setting dialog box is shown on other place.")};
    EXPECT_EQ(Run([&](HWND) {
                  // Called on the driver's thread while the first sheet is still up; the second
                  // call shows its box and returns cancelled without a sheet.
                  second = ShowSettingsSheet(host_->ParentWindow(), kSheetGeneral);
                  return IDCANCEL;
              }),
              kSheetCancelled);
    EXPECT_EQ(second, kSheetCancelled);
}

TEST_P(SettingsSheet, SlowDisplayNoticeIsShownOnce) {
    Settings().slowDetectedNotIE11 = 1;
    expectedBoxes = {
        Text(L"HTMLメール編集アドインによるHTMLメールの表示に非常に時間がかかった形跡があり"
             L"ます。「互換性」ページでInternet Explorer 11相当にすることで回避できる可能"
             L"性が高いです。",
             L"There is record that it took a very long time to display HTML-mail. "
             L"There is a high possibility that it can be avoided by setting Internet "
             L"Explorer 11 equivalent on the Compatibility page.")};
    EXPECT_EQ(Run([](HWND) { return IDOK; }), kSheetAccepted);
    // The notice shows when the sheet opens; OK clears the flag in the record and in the registry.
    EXPECT_EQ(Settings().slowDetectedNotIE11, 0u);
    EXPECT_EQ(StoredDword(L"SlowDetectedNotIE11"), 0u);
    // The flag is now cleared, so this second showing gives no notice.
    EXPECT_EQ(Run([](HWND) { return IDCANCEL; }), kSheetCancelled);
}

TEST_P(SettingsSheet, ToolbarChangeWithAnEditorOpenAsksToReopenIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kEditorWindowClass;
    // A window of the editor class under the host's parent stands for an open editor, and its
    // procedure can stay DefWindowProcW.
    RegisterClassW(&wc);
    HWND editor = CreateWindowExW(0, kEditorWindowClass, L"", WS_CHILD, 0, 0, 10, 10,
                                  host_->ParentWindow(), nullptr, wc.hInstance, nullptr);
    ASSERT_NE(editor, nullptr);
    Settings().toolbarBig = 0;
    const unsigned accepted = Process().settingsAccepted;
    expectedBoxes = {
        Text(L"一部の設定（ツールバーの大きさなど）を反映させるために、エディタ・ウィンドウ"
             L"を開き直してください。",
             L"Some settings (such as toolbar size) will be reflected when you reopen "
             L"the window.")};
    EXPECT_EQ(Run([&](HWND s) {
                  // Combo index 3 is stored as toolbarBig 2.
                  sheet::Choose(Page(s, IDD_PAGE_GENERAL), IDC_TOOLBAR_SIZE, 3);
                  return IDOK;
              }),
              kSheetAccepted);
    EXPECT_EQ(Settings().toolbarBig, 2u);
    EXPECT_EQ(Process().settingsAccepted, accepted + 1) << "open windows rename their host menu";
    DestroyWindow(editor);
}

// The font list field always ends with its double zero inside its size, also when the last
// name fills it exactly; a name that would not leave room ends the list.
TEST(FontListField, EndsWithItsDoubleZeroInsideTheField) {
    struct Case {
        const char* what;
        size_t lastLength;
        int written;
    } cases[] = {
        {"last name fills the field exactly", kFontListSize - 2 - 100, 2},
        {"last name one byte too long ends the list", kFontListSize - 2 - 100 + 1, 1},
        {"short names all fit", 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names = {std::string(99, 'a'), std::string(c.lastLength, 'b'),
                                          "Tahoma"};
        // Eight extra bytes filled with 0x55 lie past the field, so a write beyond kFontListSize
        // shows up.
        std::vector<char> field(kFontListSize + 8, '\x55');
        const int written = BuildFontList(names, field.data());
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(field[kFontListSize - 2], 0);
        EXPECT_EQ(field[kFontListSize - 1], 0);
        EXPECT_EQ(field[kFontListSize], '\x55');  // nothing written past the field
        const std::vector<std::string> back = FontListNames(field.data());
        ASSERT_EQ(back.size(), static_cast<size_t>(written));
        EXPECT_EQ(back[0], names[0]);
    }
}

TEST(VersionPageText, ReleasedAndTestBuilds) {
    EXPECT_EQ(VersionText(503, 99), L"Version 5.03");
    // Only 99 of the build numbers here gives no suffix; 12 and 98 are shown after β.
    EXPECT_EQ(VersionText(504, 12), L"Version 5.04\u03B212");
    EXPECT_EQ(VersionText(510, 98), L"Version 5.10\u03B298");
}

}  // namespace
