// The ANSI API bridge: its wide forms carry extended Shift_JIS to the W functions on any system,
// its ANSI targets hand the bytes on unchanged, and the switch replaces every entry at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <string.h>

#include <string>
#include <vector>

#include "process/AnsiBridge.h"
#include "testhost/HostFiles.h"
#include "text/ExtSjis.h"

namespace {

// Converts a wide text to the bridge's extended Shift_JIS form, bounded by the 1024-byte buffer,
// so tests can compare bytes.
std::string Text(const wchar_t* wide) {
    char out[1024];
    WideToTextBounded(out, wide, sizeof out);
    return out;
}

// Reads through the W function, so the check sees what the window holds whichever bridge set it;
// titles longer than 511 characters are cut.
std::wstring WindowTextW(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Views the table as an array of function pointers so tests can compare it entry by entry, up to
// kAnsiBridgeEntries.
void* const* Entries(const AnsiBridgeTable& table) {
    return reinterpret_cast<void* const*>(&table);
}

// Returns TRUE only for WM_INITDIALOG so the system sets the focus; every other message gets
// default handling.
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// Destroys the window when the scope ends, also when an ASSERT leaves the test early; a null
// handle is left alone.
struct ScopedDialog {
    HWND window;
    ~ScopedDialog() {
        if (window) DestroyWindow(window);
    }
};

const wchar_t kJapaneseTitle[] = L"日本語のタイトル";
// The euro sign is what these tests call an escape: it takes four bytes in the text form, where
// "日" takes two.
const wchar_t kEuroTitle[] = L"Price 100€ only";

TEST(AnsiBridgeWide, DialogTitlesShowOnAnySystem) {
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    struct Case {
        const char* what;
        LPCSTR dialog;  // by identifier (passed through) or by name (converted)
        const wchar_t* title;
    } cases[] = {
        {"by identifier, Japanese", MAKEINTRESOURCEA(101), kJapaneseTitle},
        {"by identifier, escape", MAKEINTRESOURCEA(101), kEuroTitle},
        {"by name, Japanese", "PMBRIDGE", kJapaneseTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string title = Text(c.title);
        ScopedDialog dialog{
            wide.CreateDialogParam(GetModuleHandleW(nullptr), c.dialog, nullptr, QuietDialog, 0)};
        ASSERT_NE(dialog.window, nullptr);
        // Even though the call takes ANSI arguments, the wide form must give a Unicode window.
        EXPECT_TRUE(IsWindowUnicode(dialog.window));
        EXPECT_TRUE(wide.SetWindowText(dialog.window, title.c_str()));
        EXPECT_EQ(WindowTextW(dialog.window), c.title);
        char back[128];
        // The count is in bytes of the text form, not in characters.
        EXPECT_EQ(wide.GetWindowText(dialog.window, back, sizeof back),
                  static_cast<int>(title.size()));
        EXPECT_EQ(std::string(back), title);
        // The dialog item functions find the control first.
        EXPECT_TRUE(wide.SetDlgItemText(dialog.window, 1001, title.c_str()));
        // Read through the W function on the control itself, so the item text was converted too.
        EXPECT_EQ(WindowTextW(GetDlgItem(dialog.window, 1001)), c.title);
        char item[128];
        wide.GetDlgItemText(dialog.window, 1001, item, sizeof item);
        EXPECT_EQ(std::string(item), title);
    }
}

TEST(AnsiBridgeWide, ReadBackIsBoundedByTheCallersBuffer) {
    ScopedDialog dialog{AnsiBridgeWideTargets().CreateDialogParam(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEA(101), nullptr, QuietDialog, 0)};
    ASSERT_NE(dialog.window, nullptr);
    SetWindowTextW(dialog.window, kJapaneseTitle);
    // Seven bytes hold the six of "日本語" and the zero; nothing more fits beside the zero, so the
    // read stops there instead of splitting a character.
    char back[7];
    memset(back, 'x', sizeof back);
    const int n = AnsiBridgeWideTargets().GetWindowText(dialog.window, back, sizeof back);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(std::string(back), Text(L"日本語"));
}

TEST(AnsiBridgeAnsi, SafeReadNeverEndsInHalfACharacter) {
    // An ANSI window keeps the bytes; a full buffer would end in the lead byte of "あ".
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowTextA(window, "a\x82\xA0z");
    const AnsiBridgeTable& ansi = AnsiBridgeAnsiTargets();
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{3, "a"}, {4, "a\x82\xA0"}, {10, "a\x82\xA0z"}};
    // Size 3 leaves two bytes, so the lead byte after "a" is dropped rather than kept alone; size
    // 4 holds the pair; size 10 holds all four bytes.
    for (const Case& c : cases) {
        char buffer[16];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ansi.GetWindowText(window, buffer, c.size), static_cast<int>(strlen(c.expected)))
            << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
    }
    DestroyWindow(window);
}

// The texts an ANSI window procedure was handed by WM_SETTEXT, as bytes.
std::vector<std::string> g_ansiTexts;

// Records the raw bytes of each WM_SETTEXT and still passes it on, so the window's text is set as
// usual.
LRESULT CALLBACK AnsiRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && lParam)
        g_ansiTexts.push_back(reinterpret_cast<const char*>(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(AnsiBridgeAnsi, JapaneseSystemPassesTheBytesUnchanged) {
    // Skips unless both the ANSI and the OEM code page are 932.
    if (GetACP() != 932 || GetOEMCP() != 932) GTEST_SKIP() << "needs code pages 932/932";
    const AnsiBridgeTable& bridge = Bridge();
    // Nothing switched this process's table on a Japanese system.
    for (int i = 0; i < kAnsiBridgeEntries; ++i) {
        EXPECT_EQ(Entries(bridge)[i], Entries(AnsiBridgeAnsiTargets())[i]) << "entry " << i + 1;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = AnsiRecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = "PmBridgeAnsiRecorder";
    // Registered through the bridge's RegisterClass, the ANSI target here, so the class's windows
    // are ANSI windows.
    bridge.RegisterClass(&wc);
    const std::string japanese = Text(kJapaneseTitle);
    const std::string euro = Text(kEuroTitle);
    g_ansiTexts.clear();
    HWND window = bridge.CreateWindowEx(0, "PmBridgeAnsiRecorder", japanese.c_str(), WS_POPUP, 0, 0,
                                        10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowUnicode(window));
    // The system converts the bytes itself, so the title shows in Japanese.
    EXPECT_EQ(WindowTextW(window), kJapaneseTitle);
    // An escape reaches the ANSI window as its four bytes.
    bridge.SetWindowText(window, euro.c_str());
    bridge.SendTextMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(japanese.c_str()));
    // Both texts reach the procedure byte for byte, in the order sent: the euro text through
    // SetWindowText, then the Japanese one through SendTextMessage.
    EXPECT_EQ(g_ansiTexts, (std::vector<std::string>{euro, japanese}));
    DestroyWindow(window);
}

TEST(AnsiBridgeSwitch, ReplacesEveryEntryByItsWideForm) {
    // The process's table is saved and put back at the end so later tests see it as it was;
    // starting from the ANSI targets shows that the switch replaces them.
    const AnsiBridgeTable before = Bridge();
    Bridge() = AnsiBridgeAnsiTargets();
    SwitchAnsiBridgeToWide();
    // Each entry must equal its wide form, differ from its ANSI target and be set, so no entry is
    // left behind.
    for (int i = 0; i < kAnsiBridgeEntries; ++i) {
        EXPECT_EQ(Entries(Bridge())[i], Entries(AnsiBridgeWideTargets())[i]) << "entry " << i + 1;
        EXPECT_NE(Entries(Bridge())[i], Entries(AnsiBridgeAnsiTargets())[i]) << "entry " << i + 1;
        EXPECT_NE(Entries(Bridge())[i], nullptr) << "entry " << i + 1;
    }
    // Through the switched table a window created with a Japanese name shows it.
    HWND window = Bridge().CreateWindowEx(0, "STATIC", Text(kJapaneseTitle).c_str(), WS_POPUP, 0, 0,
                                          10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowTextW(window), kJapaneseTitle);
    DestroyWindow(window);
    Bridge() = before;
}

// Ends the dialog during WM_INITDIALOG with its creation parameter, or 77 when that is zero, so
// the result shows which parameter arrived.
INT_PTR CALLBACK EndAtOnce(HWND dialog, UINT message, WPARAM, LPARAM param) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, param == 0 ? 77 : param);
    return TRUE;
}

TEST(AnsiBridgeWide, ClassesWindowsAndModalDialogs) {
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    const HINSTANCE self = GetModuleHandleW(nullptr);
    // A class registered by a Japanese name makes Unicode windows under that name.
    const std::string className = Text(L"窓クラス");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = self;
    wc.lpszClassName = className.c_str();
    ASSERT_NE(wide.RegisterClass(&wc), 0);
    // The caller's record still points at its own name after the call.
    EXPECT_EQ(wc.lpszClassName, className.c_str());
    HWND window = wide.CreateWindowEx(0, className.c_str(), Text(kEuroTitle).c_str(), WS_POPUP, 0,
                                      0, 10, 10, nullptr, nullptr, self, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowUnicode(window));
    EXPECT_EQ(WindowTextW(window), kEuroTitle);
    // For a Unicode window the length is in UTF-16 units, so it equals wcslen of the title.
    EXPECT_EQ(wide.DefWindowProc(window, WM_GETTEXTLENGTH, 0, 0),
              static_cast<LRESULT>(wcslen(kEuroTitle)));
    wide.SetWindowLong(window, GWL_STYLE, WS_POPUP | WS_BORDER);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_BORDER);
    wide.SetWindowLongPointer(window, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0x1234);
    DestroyWindow(window);
    UnregisterClassW(L"窓クラス", self);

    // Modal dialogs by identifier and by name; the by-name entry passes no parameter.
    EXPECT_EQ(wide.DialogBoxParam(self, MAKEINTRESOURCEA(101), nullptr, EndAtOnce, 5), 5);
    EXPECT_EQ(wide.DialogBoxParam(self, "PMBRIDGE", nullptr, EndAtOnce, 6), 6);
    // A name and an identifier both work; 77 is EndAtOnce's answer to a zero parameter.
    EXPECT_EQ(wide.DialogBoxByName(self, "PMBRIDGE", nullptr, EndAtOnce), 77);
    EXPECT_EQ(wide.DialogBoxByName(self, MAKEINTRESOURCEA(101), nullptr, EndAtOnce), 77);
}

// A window that records the list-view messages sent to it and what their items carried.
struct SeenInsert {
    UINT message = 0;
    // Only the text of the message that arrived is filled: wideText from LVM_INSERTITEMW, ansiText
    // from LVM_INSERTITEMA.
    std::wstring wideText;
    std::string ansiText;
};
SeenInsert g_seen;

// Answers either insert message with 7 so the test sees the bridge hand back the window's result;
// the item is read as LVITEMW only for the W message.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_INSERTITEMA || message == LVM_INSERTITEMW) {
        g_seen.message = message;
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item->mask & LVIF_TEXT) {
            if (message == LVM_INSERTITEMW) {
                g_seen.wideText = reinterpret_cast<LVITEMW*>(lParam)->pszText;
            } else {
                g_seen.ansiText = item->pszText;
            }
        }
        return 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(AnsiBridgeWide, ListViewInsertConvertsOnlyItemsWithText) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PmBridgeRecorder";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"PmBridgeRecorder", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();

    std::string text = Text(L"日本語€");
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = text.data();
    g_seen = {};
    // An item with LVIF_TEXT goes as LVM_INSERTITEMW with its text converted.
    EXPECT_EQ(wide.ListViewInsertItem(window, &item), 7);
    EXPECT_EQ(g_seen.message, static_cast<UINT>(LVM_INSERTITEMW));
    EXPECT_EQ(g_seen.wideText, L"日本語€");
    EXPECT_EQ(item.pszText, text.data());  // the caller's pointer is back

    LVITEMA plain{};
    plain.mask = LVIF_PARAM;
    plain.lParam = 42;
    g_seen = {};
    // Without LVIF_TEXT there is nothing to convert, so the A message goes as it is.
    EXPECT_EQ(wide.ListViewInsertItem(window, &plain), 7);
    EXPECT_EQ(g_seen.message, static_cast<UINT>(LVM_INSERTITEMA));
    DestroyWindow(window);
}

TEST(AnsiBridgeWide, MenuTextsGoInAndComeBack) {
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    HMENU menu = CreatePopupMenu();
    const std::string appended = Text(L"書式(&F)");
    const std::string modified = Text(L"太字€\tCtrl+B");
    const std::string inserted = Text(L"挿入");
    // Texts go in three ways: AppendMenu, ModifyMenu over the placeholder item 11, and
    // InsertMenuItem with a record.
    ASSERT_TRUE(wide.AppendMenu(menu, MF_STRING, 10, appended.c_str()));
    ASSERT_TRUE(wide.AppendMenu(menu, MF_STRING, 11, "x"));
    ASSERT_TRUE(wide.ModifyMenu(menu, 11, MF_BYCOMMAND | MF_STRING, 11, modified.c_str()));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_ID;
    info.wID = 12;
    info.dwTypeData = const_cast<char*>(inserted.c_str());
    // A count the bridge must leave untouched, checked below together with the pointer.
    info.cch = 99;
    ASSERT_TRUE(wide.InsertMenuItem(menu, 0, TRUE, &info));
    EXPECT_EQ(info.dwTypeData, inserted.c_str());  // the caller's record is left as it was
    EXPECT_EQ(info.cch, 99u);

    struct Case {
        UINT id;
        const wchar_t* wideText;
        const std::string& text;
    } cases[] = {
        {10, L"書式(&F)", appended}, {11, L"太字€\tCtrl+B", modified}, {12, L"挿入", inserted}};
    for (const Case& c : cases) {
        wchar_t shown[64] = {};
        // Reads what the menu holds through the W function.
        GetMenuStringW(menu, c.id, shown, 64, MF_BYCOMMAND);
        EXPECT_STREQ(shown, c.wideText) << c.id;
        char back[64];
        // The bridge returns the byte count of the text form.
        EXPECT_EQ(wide.GetMenuString(menu, c.id, back, sizeof back, MF_BYCOMMAND),
                  static_cast<int>(c.text.size()));
        EXPECT_EQ(std::string(back), c.text);
    }
    char none[8] = "keep";
    // An item that does not exist gives 0.
    EXPECT_EQ(wide.GetMenuString(menu, 99, none, sizeof none, MF_BYCOMMAND), 0);
    DestroyMenu(menu);
}

TEST(AnsiBridgeWide, LoadStringConvertsBackOrEmpties) {
    // Loaded as data only, for its string table.
    HMODULE editor = LoadLibraryExW((ProgramFolder() + L"PmHtmlEdit.dll").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(editor, nullptr);
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    const std::string sheet = Text(L"body{font-family:ＭＳ Ｐゴシック}\r\n");
    char buffer[128];
    EXPECT_EQ(wide.LoadString(editor, 1, buffer, sizeof buffer), static_cast<int>(sheet.size()));
    EXPECT_EQ(std::string(buffer), sheet);
    // A short buffer takes what fits; a missing string leaves an empty text.
    char small[20];
    // Twenty bytes hold the 17 ASCII bytes of "body{font-family:" and the first two-byte letter,
    // 19 in all; the next letter would need bytes 20 and 21, past the zero.
    EXPECT_EQ(wide.LoadString(editor, 1, small, sizeof small), 19);
    EXPECT_EQ(std::string(small), sheet.substr(0, 19));
    strcpy(buffer, "old");
    // A missing string returns 0 and leaves an empty text, not the old one.
    EXPECT_EQ(wide.LoadString(editor, 999, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    FreeLibrary(editor);
}

TEST(AnsiBridgeWide, TextMeasuresFollowTheCount) {
    HDC dc = CreateCompatibleDC(nullptr);
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    const std::string text = Text(L"日本語€abc");
    std::string longText;
    while (longText.size() < 300) longText += text;
    struct Case {
        const char* what;
        const std::string& text;
        int count;
        std::wstring expected;
    } cases[] = {
        {"whole text", text, -1, L"日本語€abc"},
        {"two characters", text, 4, L"日本"},
        {"escape counted in bytes", text, 10, L"日本語€"},
        // Converted in a block of its own; expected as TextToWide gives it.
        {"a long run", longText, static_cast<int>(longText.size()), L""},
    };
    // Counts are in bytes of the text form: -1 is the whole text, 4 is two two-byte characters, 10
    // is three of them plus the four-byte euro sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring expected = c.expected;
        if (expected.empty()) {
            wchar_t all[1024];
            // TextToWide returns the end of what it wrote, so the difference is the length.
            expected.assign(all, TextToWide(all, c.text.c_str(), c.count) - all);
        }
        SIZE got{}, want{};
        // The bridge's measure must match the W measure of the expected wide text.
        EXPECT_TRUE(wide.GetTextExtentPoint32(dc, c.text.c_str(), c.count, &got));
        GetTextExtentPoint32W(dc, expected.c_str(), static_cast<int>(expected.size()), &want);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_GT(got.cx, 0);
        RECT r1{0, 0, 2000, 100}, r2 = r1;
        // DT_CALCRECT only computes the rectangle; its right edge is compared with the W result.
        wide.DrawText(dc, c.text.c_str(), c.count, &r1,
                      DT_CALCRECT | DT_SINGLELINE | DT_MODIFYSTRING);
        DrawTextW(dc, expected.c_str(), static_cast<int>(expected.size()), &r2,
                  DT_CALCRECT | DT_SINGLELINE);
        EXPECT_EQ(r1.right, r2.right);
    }
    DeleteDC(dc);
}

TEST(AnsiBridgeWide, RegistryTextComesBackAsExtendedShiftJis) {
    HKEY key = nullptr;
    // Works in a scratch key under the current user, removed at the end.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\PmBridgeTest", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const AnsiBridgeTable& wide = AnsiBridgeWideTargets();
    const std::string text = Text(L"日€");  // 2 + 4 bytes; 3 or 4 bytes as ANSI text
    ASSERT_EQ(text.size(), 6u);
    // The byte count of a text value is the converted length, whatever the caller says.
    EXPECT_EQ(wide.RegSetValueEx(key, Text(L"名前").c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()), 1),
              0);
    // Read back by the wide name, because a text value is stored as UTF-16.
    wchar_t stored[16] = {};
    DWORD storedSize = sizeof stored;
    EXPECT_EQ(RegQueryValueExW(key, L"名前", nullptr, nullptr, reinterpret_cast<BYTE*>(stored),
                               &storedSize),
              0);
    EXPECT_STREQ(stored, L"日€");
    // Reading asks the ANSI function first, by the name as it is: value names are ASCII.
    ASSERT_EQ(
        wide.RegSetValueEx(key, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 0),
        0);

    struct Case {
        const char* what;
        DWORD size;
        LSTATUS result;
        size_t compared;
    } cases[] = {
        {"room for all", 32, ERROR_SUCCESS, 7},
        // Room for the ANSI form, not for the converted one.
        {"short buffer filled to its size", 6, ERROR_MORE_DATA, 6},
    };
    // With room, seven bytes arrive: the six of the text and its zero. With six, the call reports
    // ERROR_MORE_DATA yet fills all six bytes and writes no zero. The byte at c.compared staying
    // 'x' shows nothing is written past that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[32];
        memset(buffer, 'x', sizeof buffer);
        DWORD type = 0, size = c.size;
        EXPECT_EQ(wide.RegQueryValueEx(key, "text", nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                       &size),
                  c.result);
        // The type comes back even when the data does not fit.
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(memcmp(buffer, text.c_str(), c.compared), 0);
        EXPECT_EQ(buffer[c.compared], 'x');
    }
    // Other types go to the ANSI functions as they are.
    const DWORD number = 0x12345678;
    // A DWORD goes unchanged through the ANSI functions.
    EXPECT_EQ(wide.RegSetValueEx(key, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              0);
    DWORD back = 0, type = 0, size = 4;
    EXPECT_EQ(wide.RegQueryValueEx(key, "n", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size),
              0);
    EXPECT_EQ(back, number);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(key);
    // Only the leaf key is removed; its parent stays.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\PmBridgeTest");
}

TEST(AnsiBridgeWide, PropertySheetShowsConvertedTitlesAndRestoresThem) {
    const std::string caption = Text(L"設定€");
    const std::string titles[2] = {Text(L"全般"), Text(L"表示€")};
    PROPSHEETPAGEA pages[2] = {};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_USETITLE;
        pages[i].hInstance = GetModuleHandleW(nullptr);
        pages[i].pszTemplate = MAKEINTRESOURCEA(102);
        pages[i].pfnDlgProc = QuietDialog;
        pages[i].pszTitle = titles[i].c_str();
    }
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    // Modeless, so PropertySheet returns the sheet's window instead of running the sheet.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = caption.c_str();
    header.nPages = 2;
    header.ppsp = pages;
    HWND sheet = reinterpret_cast<HWND>(AnsiBridgeWideTargets().PropertySheet(&header));
    ASSERT_NE(sheet, nullptr);
    // The caller's header and pages point at their own texts again after the call.
    EXPECT_EQ(header.pszCaption, caption.c_str());
    EXPECT_EQ(pages[0].pszTitle, titles[0].c_str());
    EXPECT_EQ(pages[1].pszTitle, titles[1].c_str());
    // Searched rather than compared, since the window text may hold more than the caption.
    EXPECT_NE(WindowTextW(sheet).find(L"設定€"), std::wstring::npos) << WindowTextW(sheet).size();
    // The tab texts are read through TCM_GETITEMW, so they show the pages' converted titles.
    HWND tabs = PropSheet_GetTabControl(sheet);
    const wchar_t* expected[2] = {L"全般", L"表示€"};
    for (int i = 0; i < 2; ++i) {
        wchar_t tab[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = tab;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(tab, expected[i]) << i;
    }
    DestroyWindow(sheet);
}

TEST(AnsiBridgeFiles, CreateFindAndDeleteByExtendedShiftJisPath) {
    const std::wstring folder = MakeTempFolder(L"pm-bridge");
    const std::string path = Text((folder + L"ファイル€.txt").c_str());
    // Created by a text-form path that holds Japanese and the euro sign.
    HANDLE file = TextCreateFile(path.c_str(), 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "12345", 5, &written, nullptr);
    CloseHandle(file);

    TextFindData found;
    // Filled with 0x55 so untouched bytes can be told from written ones.
    memset(&found, 0x55, sizeof found);
    HANDLE find = TextFindFirstFile(Text((folder + L"*.txt").c_str()).c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    // The found name comes back in the text form, along with the size and attributes of the
    // five-byte file.
    EXPECT_EQ(std::string(found.fileName), Text(L"ファイル€.txt"));
    EXPECT_EQ(found.sizeLow, 5u);
    EXPECT_EQ(found.sizeHigh, 0u);
    EXPECT_FALSE(found.attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(TextDeleteFile(path.c_str()));
    TextFindData untouched;
    // After the delete the search fails and leaves the record as it was, with every byte still
    // 0x55.
    memset(&untouched, 0x55, sizeof untouched);
    EXPECT_EQ(TextFindFirstFile(Text((folder + L"*.txt").c_str()).c_str(), &untouched),
              INVALID_HANDLE_VALUE);
    for (unsigned char b : std::string(reinterpret_cast<char*>(&untouched), sizeof untouched)) {
        ASSERT_EQ(b, 0x55);
    }
    // Removes the temporary folder with whatever is left in it.
    RemoveFolderTree(folder);
}

}  // namespace
