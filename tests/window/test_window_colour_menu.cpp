// The colour menus of the toolbar: their items, the digits that pick a colour, the owner's
// measuring, and the drop-down buttons that open them.
#include <string>
#include <vector>

#include "ToolbarFixture.h"

namespace window_tests {
namespace {

class ColourMenu : public ToolbarTest {};

// The ids of the menu open on this thread, read from inside its loop; the menu is then closed.
std::vector<UINT> g_openMenuIds;

// The timer fires inside the modal loop of the menu that RunToolbarCommand opens. "#32768" is the
// system's menu window class. The timer is killed only once the menu is found, and EndMenu closes
// the menu without choosing an item.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup) return;  // not open yet
    KillTimer(nullptr, timer);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) g_openMenuIds.push_back(GetMenuItemID(menu, i));
    EndMenu();
}

// The title's id, then 0 for the separator, then one id per colour counting up from base.
std::vector<UINT> Expected(UINT title, UINT base, int colours) {
    std::vector<UINT> ids{title, 0};
    for (int i = 0; i < colours; ++i) ids.push_back(base + static_cast<UINT>(i));
    return ids;
}

TEST_F(ColourMenu, ListsTheColoursUntilTheFirstEmptyName) {
    // An empty ColorName03 cuts command 21's list to three colours (42300-42302). Command 22 still
    // lists all 16 from 42400.
    texts_.push_back(std::make_unique<TextSetting>(L"ColorName03", L"", REG_SZ));
    EnterSeam();
    HWND h = Create();
    struct Case {
        unsigned command;
        std::vector<UINT> ids;
    } cases[] = {{21, Expected(1, 42300, 3)}, {22, Expected(2, 42400, 16)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_openMenuIds.clear();
        // A thread timer with no window, checked every 50 ms. It is killed again afterwards in
        // case the menu never opened.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadOpenMenu);
        EXPECT_EQ(RunToolbarCommand(h, c.command), 1);
        KillTimer(nullptr, timer);
        EXPECT_EQ(g_openMenuIds, c.ids);
    }
    MSG stray;
    // EndMenu closes without a choice, so no WM_COMMAND may be left for the window.
    EXPECT_FALSE(PeekMessageW(&stray, h, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        << "a closed menu runs no colour";
}

TEST_F(ColourMenu, RefusedWithoutToolbar) {
    EnterSeam();
    HWND h = Create(true);
    // The window made with Create(true) has no toolbar, so each of commands 19-22 answers 0.
    for (unsigned command : {19u, 20u, 21u, 22u}) EXPECT_EQ(RunToolbarCommand(h, command), 0);
}

TEST_F(ColourMenu, ATypedDigitPicksTheColour) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    HWND host = rec->toolbarHost;
    struct Case {
        UINT title;
        int colours;
        wchar_t typed;
        UINT posted;  // 0: nothing
    } cases[] = {
        {1, 16, L'2', 42302}, {2, 16, L'b', 42411}, {2, 16, L'F', 42415}, {1, 16, L'0', 42300},
        {1, 3, L'5', 0},      {1, 16, L'g', 0},     {7, 16, L'1', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.typed));
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, c.title, L"title");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        for (int i = 0; i < c.colours; ++i)
            AppendMenuW(menu, MF_STRING, (c.title == 2 ? 42400 : 42300) + i, L"colour");
        // The menu is sent by hand to the toolbar host. A picked colour is expected both as
        // MNC_CLOSE in the answer's high word and as a WM_COMMAND posted to the host.
        const LRESULT answer = SendMessageW(host, WM_MENUCHAR, MAKEWPARAM(c.typed, MF_POPUP),
                                            reinterpret_cast<LPARAM>(menu));
        MSG posted{};
        const bool any = PeekMessageW(&posted, host, WM_COMMAND, WM_COMMAND, PM_REMOVE);
        EXPECT_EQ(any, c.posted != 0);
        if (c.posted) {
            EXPECT_EQ(HIWORD(answer), MNC_CLOSE);
            EXPECT_EQ(posted.wParam, c.posted);
        } else {
            EXPECT_NE(HIWORD(answer), MNC_CLOSE);
        }
        DestroyMenu(menu);
    }
}

TEST_F(ColourMenu, DropDownButtonsAskTheEditorWindowForTheirMenu) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    struct Case {
        int button;
        bool forwarded;
    } cases[] = {{42221, true}, {42222, true}, {42203, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        NMTOOLBARW note{};
        note.hdr.hwndFrom = rec->toolbar;
        note.hdr.idFrom = 100;
        note.hdr.code = TBN_DROPDOWN;
        note.iItem = c.button;
        SendMessageW(rec->toolbarHost, WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&note));
        MSG posted{};
        // The forwarded command is posted to the editor window h, not to the strip that received
        // the note.
        const bool any = PeekMessageW(&posted, h, WM_COMMAND, WM_COMMAND, PM_REMOVE);
        EXPECT_EQ(any, c.forwarded);
        if (any) {
            EXPECT_EQ(posted.wParam, static_cast<WPARAM>(c.button));
        }
    }
}

// The menu font of the owner: the system's, scaled to the window's DPI, for Japanese text.
int TextWidth(const std::wstring& text, int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMenuFont;
    // Scales the menu font's height from the screen's DPI to the given dpi, with the Shift-JIS
    // character set for the Japanese names.
    font.lfHeight = MulDiv(font.lfHeight, dpi, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY));
    font.lfCharSet = SHIFTJIS_CHARSET;
    HFONT made = CreateFontIndirectW(&font);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(made);
    return size.cx;
}

TEST_F(ColourMenu, TheOwnerMeasuresItsItemsForTheWindowsDpi) {
    texts_.push_back(std::make_unique<TextSetting>(L"ColorName05", L"とても長い色の名前です", REG_SZ));
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    // The DPI at creation is the base that every expected size below is scaled from.
    const int systemDpi = rec->dpi;
    for (int dpi : {systemDpi, systemDpi * 3 / 2}) {
        SCOPED_TRACE(dpi);
        if (dpi != rec->dpi) {
            // Only the second pass changes the DPI, to one and a half times the base.
            ASSERT_EQ(table_->NotifyDpiChangedAfter(h, dpi), 1);
        }
        // For example, from 96 to 144 a 15-pixel check mark becomes MulDiv(15, 144, 96) = 23,
        // since MulDiv rounds 22.5 up.
        const int check = MulDiv(GetSystemMetrics(SM_CXMENUCHECK), dpi, systemDpi);
        const UINT height = static_cast<UINT>(MulDiv(GetSystemMetrics(SM_CYMENU), dpi, systemDpi));
        // 42305 is the sixth colour item of the first menu, whose name was set above to the long
        // text, so it is the longest name.
        MEASUREITEMSTRUCT colour{ODT_MENU, 0, 42305, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(rec->toolbarHost, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&colour)));
        EXPECT_EQ(colour.itemHeight, height);
        EXPECT_EQ(colour.itemWidth, static_cast<UINT>(TextWidth(L"とても長い色の名前です", dpi) + check +
                                                      TextWidth(L"F ", dpi) + 4))
            << "the longest name, the check mark, the swatch";
        // Id 2 is the second menu's title (Expected(2, ...)); its width is the title text plus
        // 110% of the check mark.
        MEASUREITEMSTRUCT title{ODT_MENU, 0, 2, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(rec->toolbarHost, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&title)));
        EXPECT_EQ(title.itemHeight, height);
        EXPECT_EQ(title.itemWidth, static_cast<UINT>(TextWidth(L"背景色", dpi) + check * 11 / 10));
        // 42250 is neither a colour nor a title, so the owner declines to measure it.
        MEASUREITEMSTRUCT other{ODT_MENU, 0, 42250, 0, 0, 0};
        EXPECT_FALSE(SendMessageW(rec->toolbarHost, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&other)));
    }
}

}  // namespace
}  // namespace window_tests
