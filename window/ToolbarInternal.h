// What the toolbar's files share: the button table, the sizes per button size, the image
// strips, the host window and the colour menu's drawing.
#pragma once

#include <windows.h>
#include <commctrl.h>

struct EditorWindow;

inline constexpr int kToolbarControlId = 100;
inline constexpr int kFontNameBoxId = 100;
inline constexpr int kFontSizeBoxId = 101;
inline constexpr int kToolbarImageCount = 18;
inline constexpr int kToolbarButtonCount = 22;
inline constexpr int kDecorationWidth = 10;  // the decoration toolbar at the strip's left edge
inline constexpr int kToolbarLeft = 4;       // where the toolbar sits in its host
inline constexpr int kStripPadding = 9;      // strip height = button size + this
inline constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS;
// Ids of the colour menus' first items, which name the menu.
inline constexpr UINT kTextColourTitleId = 1;
inline constexpr UINT kBackColourTitleId = 2;
inline constexpr UINT kTextColourIdBase = 42300;
inline constexpr UINT kBackColourIdBase = 42400;
inline constexpr wchar_t kShowAllFonts[] = L"(すべて表示)";

// One button of the strip: image -1 is a separator.
struct ToolbarButtonRow {
    int image;
    int command;  // -1: a plain separator
    BYTE style;
};
extern const ToolbarButtonRow kToolbarButtons[kToolbarButtonCount];
// The window command id of a command's button (42200 + index), and of a row (0: a separator
// without command).
UINT CommandButtonId(unsigned command);
int RowButtonId(const ToolbarButtonRow& row);

// What one button size brings along: the widths of the two boxes and of the separator that
// holds them.
struct ToolbarMetrics {
    int cxcy;
    int nameWidth;
    int sizeWidth;
    int separatorWidth;
};
// The button size of the ToolbarBig setting: 0 follows the DPI, 1-4 pick 24, 32, 48 or 64, any
// other value 16.
int ToolbarButtonSize(unsigned toolbarBig, int dpi);
ToolbarMetrics ToolbarMetricsFor(int cxcy);

// The image list of a button size (16, 24, 32 from their strips, 48 and 64 scaled from the
// 24-pixel strip). Kept for the life of the process: toolbars of other windows may still show
// them. Null when the strip cannot be loaded.
HIMAGELIST ToolbarImages(int cxcy);

// The host window of a new strip in the editor window, with its decoration toolbar; null when
// it cannot be made.
HWND CreateToolbarHost(HWND editorWindow);

// The font name box's entries: every family of the default character set except vertical and
// symbol faces; with restrict the ones FontList names and the show-all entry last.
void FillFontNameBox(HWND box, bool restrict);
void FillFontSizeBox(HWND box);

// The colour menus' owner drawing, on the toolbar host. False for items that are not theirs.
bool MeasureColourMenuItem(HWND host, MEASUREITEMSTRUCT* item);
bool DrawColourMenuItem(HWND host, const DRAWITEMSTRUCT* item);
// A typed character while a colour menu is open: the colour's command is posted to the host
// and the menu closes. 0 (let the menu beep) for anything else.
LRESULT ColourMenuChar(HWND host, wchar_t typed, HMENU menu);
// Opens the colour menu under its button and posts the chosen colour's command.
int ShowColourMenu(EditorWindow* editor, bool background);
