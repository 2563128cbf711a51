// The toolbar strip of a full-mode editor window: its buttons, their sizes by DPI and by the
// ToolbarBig setting, its place under the header pane, and when it is made again.
#include <algorithm>
#include <string>

#include "ToolbarFixture.h"
#include "window/CommandTable.h"
#include "window/ToolbarInternal.h"

namespace window_tests {
namespace {

class Toolbar : public ToolbarTest {};

// True when any host log line equals the text exactly.
bool Logged(const TestHost& host, const std::string& line) {
    for (const HostLogLine& l : host.LogLines())
        if (l.text == line) return true;
    return false;
}

// Builds the log line the toolbar build writes. For dpi 144 and size 24 it gives "HtmlEditor:
// CreateToolbarSub dpi=144 cxcyButton=24".
std::string CreateLine(int dpi, int cxcy) {
    return "HtmlEditor: CreateToolbarSub dpi=" + std::to_string(dpi) +
           " cxcyButton=" + std::to_string(cxcy);
}

// Gives a child window's top in the editor's client coordinates by mapping both corners of its
// screen rectangle.
int AreaTop(HWND editor, HWND area) {
    RECT rect{};
    GetWindowRect(area, &rect);
    MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&rect), 2);
    return rect.top;
}

// With setting 0 the button size steps with DPI: 16 below 144, 24 from 144, 32 from 192, 48 from
// 288 and 64 from 384. Settings 1 to 4 pick 24, 32, 48 and 64 at any DPI, and other values fall
// back to 16 even at 384.
TEST(ToolbarSizes, FollowTheDpiOrTheSetting) {
    struct Case {
        unsigned setting;
        int dpi, cxcy;
    } cases[] = {{0, 96, 16},  {0, 143, 16}, {0, 144, 24}, {0, 191, 24}, {0, 192, 32},
                 {0, 287, 32}, {0, 288, 48}, {0, 383, 48}, {0, 384, 64}, {1, 96, 24},
                 {2, 96, 32},  {3, 96, 48},  {4, 96, 64},  {5, 384, 16}, {99, 144, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(ToolbarButtonSize(c.setting, c.dpi), c.cxcy) << c.setting << " at " << c.dpi;
    // Widths scale with the button size. The name box is 9.375 times the size, the size box is a
    // third of the name box, and the separator is name plus size plus 2: at 16 that is 150 + 50 +
    // 2 = 202.
    struct Widths {
        int cxcy, name, size, separator;
    } widths[] = {{16, 150, 50, 202}, {24, 225, 75, 302}, {32, 300, 100, 402},
                  {48, 450, 150, 602}, {64, 600, 200, 802}};
    for (const Widths& w : widths) {
        const ToolbarMetrics m = ToolbarMetricsFor(w.cxcy);
        EXPECT_EQ(m.nameWidth, w.name) << w.cxcy;
        EXPECT_EQ(m.sizeWidth, w.size) << w.cxcy;
        EXPECT_EQ(m.separatorWidth, w.separator) << w.cxcy;
    }
}

// The strip is a Static host that is a child of the editor and holds a ToolbarWindow32 with id 100
// and fixed style bits. Drop-down arrows and mixed buttons must be turned on.
TEST_F(Toolbar, HasTheTwentyTwoButtonsWithTheirIdsStylesAndImages) {
    Enter({});
    HWND h = Create();
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_NE(rec->toolbar, nullptr);
    EXPECT_EQ(ClassOf(rec->toolbarHost), L"Static");
    EXPECT_EQ(GetParent(rec->toolbarHost), h);
    EXPECT_EQ(GetParent(rec->toolbar), rec->toolbarHost);
    EXPECT_EQ(ClassOf(rec->toolbar), L"ToolbarWindow32");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(rec->toolbar, GWL_STYLE)), 0x50000900u);
    EXPECT_EQ(GetDlgCtrlID(rec->toolbar), 100);
    EXPECT_EQ(SendMessageW(rec->toolbar, TB_GETEXTENDEDSTYLE, 0, 0) &
                  (TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS),
              TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
    constexpr BYTE check = BTNS_CHECK | BTNS_AUTOSIZE, push = BTNS_BUTTON | BTNS_AUTOSIZE,
                   drop = BTNS_WHOLEDROPDOWN | BTNS_AUTOSIZE, sep = BTNS_SEP;
    // The leading separator carries 202 in its image field, which is the separator width for
    // 16-pixel buttons and so matches the default test DPI. The image fields of later separators
    // are not checked.
    struct Row {
        int image, id;
        BYTE style;
    } rows[] = {{202, 42219, sep}, {0, 42203, check},  {1, 42204, check},  {2, 42205, check},
                {3, 42215, check}, {4, 42221, drop},   {17, 42222, drop},  {0, 0, sep},
                {5, 42206, push},  {6, 42207, push},   {8, 42202, push},   {7, 42201, push},
                {0, 0, sep},       {9, 42208, push},   {10, 42209, push},  {11, 42210, push},
                {0, 0, sep},       {12, 42211, push},  {13, 42212, push},  {14, 42213, push},
                {15, 42214, push}, {16, 42216, push}};
    ASSERT_EQ(SendMessageW(rec->toolbar, TB_BUTTONCOUNT, 0, 0), 22);
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        TBBUTTON button{};
        ASSERT_TRUE(SendMessageW(rec->toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button)));
        EXPECT_EQ(button.idCommand, rows[i].id);
        EXPECT_EQ(button.fsStyle, rows[i].style);
        // Only the first separator's width is fixed, and every real button must start enabled.
        if (rows[i].style != sep || i == 0) {
            EXPECT_EQ(button.iBitmap, rows[i].image);
        }
        if (rows[i].style != sep) {
            EXPECT_EQ(button.fsState & TBSTATE_ENABLED, TBSTATE_ENABLED);
        }
    }
}

// Tooltips come from the host strip's WM_NOTIFY handler. A button id gets its command's list name,
// while 42223, one past the last command, leaves lpszText null.
TEST_F(Toolbar, TooltipsNameTheCommands) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    ASSERT_NE(rec->toolbarHost, nullptr);
    for (unsigned command : {3u, 15u, 21u, 22u}) {
        NMTTDISPINFOW tip{};
        tip.hdr.hwndFrom = rec->toolbar;
        tip.hdr.idFrom = ButtonId(command);
        tip.hdr.code = TTN_GETDISPINFOW;
        SendMessageW(rec->toolbarHost, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
        ASSERT_NE(tip.lpszText, nullptr) << command;
        EXPECT_STREQ(tip.lpszText, CommandListName(*FindCommand(command))) << command;
    }
    NMTTDISPINFOW outside{};
    outside.hdr.idFrom = 42223;
    outside.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(rec->toolbarHost, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&outside));
    EXPECT_EQ(outside.lpszText, nullptr) << "no command 23";
}

// The window's DPI is steered through the host's DPI notification (slot 39); the toolbar is
// made again for it.
TEST_F(Toolbar, SizesFollowTheWindowDpiAndComeBackAfterADpiChange) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    const int startDpi = rec->dpi;
    struct Case {
        int dpi, cxcy, name, size;
    } cases[] = {{144, 24, 225, 75}, {96, 16, 150, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        host_->ClearLog();
        HWND oldHost = rec->toolbarHost;
        // Size entry 4 is selected before each change, to check that the rebuilt size box keeps
        // the choice.
        SendMessageW(rec->fontSizeCombo, CB_SETCURSEL, 4, 0);
        // The first case moves to 144 DPI and the second back to 96. A case already at its DPI is
        // checked without a rebuild.
        if (rec->dpi != c.dpi) {
            EXPECT_EQ(table_->NotifyDpiChangedAfter(h, c.dpi), 1);
            // A DPI change destroys the old host strip and logs the new DPI with its button size.
            EXPECT_FALSE(IsWindow(oldHost)) << "the old strip is gone";
            EXPECT_TRUE(Logged(*host_, CreateLine(c.dpi, c.cxcy)));
        }
        ASSERT_NE(rec->toolbar, nullptr);
        EXPECT_EQ(ImageSize(rec->toolbar), c.cxcy);
        EXPECT_EQ(WindowWidth(rec->fontNameCombo), c.name);
        EXPECT_EQ(WindowWidth(rec->fontSizeCombo), c.size);
        TBBUTTON first{};
        SendMessageW(rec->toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&first));
        // The first separator spans both font boxes plus 2: 225 + 75 + 2 = 302 at 144 DPI.
        EXPECT_EQ(first.iBitmap, c.name + c.size + 2);
        // Strip height is the button size plus 9, so 33 at 144 DPI and 25 at 96.
        EXPECT_EQ(rec->toolbarHeight, c.cxcy + 9);
        EXPECT_EQ(SendMessageW(rec->fontSizeCombo, CB_GETCURSEL, 0, 0), 4)
            << "the size box keeps its choice";
        const int paneHeight = rec->headerRect.bottom - rec->headerRect.top;
        RECT strip{};
        GetWindowRect(rec->toolbarHost, &strip);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&strip), 2);
        // From top to bottom come the header pane, the strip at the pane's bottom, and the editing
        // area at pane height plus strip height.
        EXPECT_EQ(strip.top, paneHeight) << "right under the header pane";
        EXPECT_EQ(strip.bottom - strip.top, c.cxcy + 9);
        EXPECT_EQ(AreaTop(h, table_->GetEngineWindow(h)), paneHeight + c.cxcy + 9)
            << "the editing area below the strip";
    }
    (void)startDpi;
}

// ToolbarBig 1 to 4 gives 24, 32, 48 and 64 whatever was set before, and the out-of-range 7 gives
// 16.
TEST_F(Toolbar, ToolbarBigPicksTheButtonSize) {
    struct Case {
        DWORD setting;
        int cxcy;
    } cases[] = {{1, 24}, {2, 32}, {3, 48}, {4, 64}, {4, 64}, {3, 48}, {7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each case adds another ToolbarBig value and ends with TearDown, so the next Enter reads
        // the new value.
        settings_.push_back(std::make_unique<SettingValue>(L"ToolbarBig", c.setting));
        Enter({});
        HWND h = Create();
        EditorWindow* rec = Record(h);
        ASSERT_NE(rec->toolbar, nullptr);
        EXPECT_EQ(ImageSize(rec->toolbar), c.cxcy);
        EXPECT_EQ(WindowWidth(rec->fontNameCombo), ToolbarMetricsFor(c.cxcy).nameWidth);
        EXPECT_EQ(rec->toolbarHeight, c.cxcy + 9);
        EXPECT_TRUE(Logged(*host_, CreateLine(rec->dpi, c.cxcy)));
        TearDown();
    }
}

// A body-only window has no strip, and its editing area starts at the top. SetBareMode 0 builds
// the strip and moves the area below the pane and strip, and SetBareMode 1 destroys the strip and
// sets its height to 0.
TEST_F(Toolbar, BodyOnlyHasNoStripAndFullModeBringsItBack) {
    Enter({});
    HWND h = Create(true);
    EditorWindow* rec = Record(h);
    EXPECT_EQ(rec->toolbarHost, nullptr);
    EXPECT_EQ(rec->toolbarHeight, 0);
    EXPECT_EQ(AreaTop(h, table_->GetEngineWindow(h)), 0);
    EXPECT_EQ(table_->SetBareMode(h, 0), 1);
    ASSERT_NE(rec->toolbarHost, nullptr) << "made on the switch to full mode";
    EXPECT_GT(rec->toolbarHeight, 0);
    const int paneHeight = rec->headerRect.bottom - rec->headerRect.top;
    EXPECT_EQ(AreaTop(h, table_->GetEngineWindow(h)), paneHeight + rec->toolbarHeight);
    HWND strip = rec->toolbarHost;
    EXPECT_EQ(table_->SetBareMode(h, 1), 1);
    EXPECT_FALSE(IsWindow(strip));
    EXPECT_EQ(rec->toolbarHeight, 0);
}

// Parking destroys the strip while the editor window survives. Taking the window back from the
// pool builds a new strip, logged at the window's DPI with the setting-0 button size.
TEST_F(Toolbar, AReusedWindowGetsAFreshStrip) {
    Enter({2});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    HWND first = rec->toolbarHost;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(table_->CloseEditorWindow(h), 1);
    ASSERT_TRUE(IsWindow(h)) << "parked";
    EXPECT_FALSE(IsWindow(first));
    host_->ClearLog();
    HWND again = Create();
    ASSERT_EQ(again, h) << "taken from the pool";
    EXPECT_NE(rec->toolbarHost, nullptr);
    EXPECT_TRUE(Logged(*host_, CreateLine(rec->dpi, ToolbarButtonSize(0, rec->dpi))));
}

}  // namespace
}  // namespace window_tests
