// The text and background colour menus: built from the colour settings, opened under their
// toolbar button, drawn by their owner (the toolbar host) with a swatch, the colour's digit as
// its mnemonic and its name.
#include <string.h>

#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "text/HexDigit.h"
#include "window/EditorWindow.h"
#include "window/ToolbarInternal.h"

namespace {

// Width of the name column when measuring the longest name fails or gives no width.
constexpr int kFallbackNameWidth = 100;
// Pixels between the swatch and the name area; they are always painted in the menu colour, so a
// selected item's highlight stays apart from the swatch.
constexpr int kSwatchGap = 1;
constexpr int kNameGap = 3;

// One colour entry: which of the two palettes it belongs to and its index in the settings arrays.
struct ColourItem {
    bool background;
    int index;
};

// Maps a menu command id back to its palette and index, trying the text range first; an id outside
// both ranges returns false and leaves item untouched.
bool ColourItemOf(UINT id, ColourItem* item) {
    for (bool background : {false, true}) {
        const UINT base = background ? kBackColourIdBase : kTextColourIdBase;
        if (id >= base && id < base + kColourCount) {
            *item = {background, static_cast<int>(id - base)};
            return true;
        }
    }
    return false;
}

const char* ColourName(const ColourItem& item) {
    return item.background ? Settings().backgroundNames[item.index]
                           : Settings().colourNames[item.index];
}

COLORREF ColourValue(const ColourItem& item) {
    return item.background ? Settings().backgrounds[item.index] : Settings().colours[item.index];
}

// Converts a settings name to wide text, bounded by a buffer of kColourNameSize + 1 wide
// characters.
std::wstring Wide(const char* text) {
    wchar_t wide[kColourNameSize + 1];
    TextToWideBounded(wide, text, kColourNameSize + 1);
    return wide;
}

// The title follows the process's language choice; the same string is measured, drawn and appended
// as the title item.
const wchar_t* MenuTitle(bool background) {
    if (Process().englishTexts) return background ? L"BackColor" : L"TextColor";
    return background ? L"背景色" : L"文字色";
}

// Falls back to 96 when the process has no screen DPI recorded; every scaling below divides by
// this value.
int SystemDpi() { return Process().screenDpi > 0 ? Process().screenDpi : 96; }

// The DPI of the editor window that owns the host.
int HostDpi(HWND host) {
    // The host's parent is the editor window; with no editor record or no DPI set, the system DPI
    // is used, and scaling then changes nothing.
    const EditorWindow* editor = EditorFromWindow(GetParent(host));
    return editor && editor->dpi > 0 ? editor->dpi : SystemDpi();
}

// Scales a system metric from the system DPI to dpi; for example, a 16-pixel check width at 144
// DPI on a 96 DPI system becomes 24.
int ScaleMetric(int metric, int dpi) { return MulDiv(GetSystemMetrics(metric), dpi, SystemDpi()); }

// The system menu font at the window's DPI, for Japanese text.
HFONT CreateMenuFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMenuFont;
    // The font height is scaled the same way, and the character set is set so Japanese names
    // render.
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    font.lfCharSet = SHIFTJIS_CHARSET;
    return CreateFontIndirectW(&font);
}

// Returns -1 on failure, so callers can tell it apart from a real width.
int TextWidth(HDC dc, const wchar_t* text) {
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text, lstrlenW(text), &size)) return -1;
    return size.cx;
}

// The widths every colour item shares, measured for one DPI at a time.
struct ColourItemMetrics {
    int dpi = 0;
    int swatchWidth = 0;
    int nameWidth = 0;
};

// Kept in one static for the last DPI measured; a call with another DPI measures again and
// overwrites the shared values.
const ColourItemMetrics& MeasureColourItems(int dpi) {
    static ColourItemMetrics measured;
    if (measured.dpi == dpi) return measured;
    ScopedScreenDC screen;
    ScopedGdiObject font(CreateMenuFont(dpi));
    HGDIOBJ old = SelectObject(screen.get(), font.get());
    // The swatch holds one hex digit and a space; callers add the check width to it.
    measured.swatchWidth = TextWidth(screen.get(), L"F ");
    // The longest name in bytes stands for all of them.
    const char* longest = "";
    for (bool background : {false, true}) {
        for (int i = 0; i < kColourCount; ++i) {
            const char* name = ColourName({background, i});
            if (strlen(name) > strlen(longest)) longest = name;
        }
    }
    const int width = TextWidth(screen.get(), Wide(longest).c_str());
    // A failed or zero measurement falls back to kFallbackNameWidth.
    measured.nameWidth = width > 0 ? width : kFallbackNameWidth;
    SelectObject(screen.get(), old);
    // The DPI is recorded only after both widths are set, which marks the cache as filled for that
    // DPI.
    measured.dpi = dpi;
    return measured;
}

// DrawTextW takes a non-const rectangle, so it gets a copy and the caller's rectangle stays as it
// was.
void DrawLine(HDC dc, const wchar_t* text, RECT rect, COLORREF colour, UINT flags) {
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | flags);
}

void DrawColourItem(HDC dc, const DRAWITEMSTRUCT& item, const ColourItem& colour, int dpi) {
    const ColourItemMetrics& metrics = MeasureColourItems(dpi);
    const int check = ScaleMetric(SM_CXMENUCHECK, dpi);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF value = ColourValue(colour);
    ScopedGdiObject font(CreateMenuFont(dpi));
    HGDIOBJ old = SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);

    RECT swatch = item.rcItem;
    // The swatch covers the check column as well as the digit.
    swatch.right = swatch.left + metrics.swatchWidth + check;
    COLORREF fill, label;
    // Text colours show as a coloured digit on white; background colours fill the swatch with the
    // colour and put a black digit on it. Selection swaps in the highlight colours.
    if (!colour.background) {
        fill = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(0xFF, 0xFF, 0xFF);
        label = value;
    } else {
        fill = selected ? GetSysColor(COLOR_HIGHLIGHT) : value;
        label = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
    }
    ScopedGdiObject fillBrush(CreateSolidBrush(fill));
    FillRect(dc, &swatch, static_cast<HBRUSH>(fillBrush.get()));
    wchar_t digit[4];
    // The & makes the hex digit the item's mnemonic: index 10 draws as an underlined A, and
    // ColourMenuChar handles that key.
    wsprintfW(digit, L"&%X", colour.index);
    RECT digitRect = swatch;
    digitRect.left += check;
    DrawLine(dc, digit, digitRect, label, 0);

    RECT rest = item.rcItem;
    rest.left = swatch.right + kSwatchGap;
    FillRect(dc, &rest, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    RECT gap = item.rcItem;
    gap.left = swatch.right;
    gap.right = rest.left;
    FillRect(dc, &gap, GetSysColorBrush(COLOR_MENU));
    RECT nameRect = rest;
    nameRect.left = swatch.right + kNameGap;
    // DT_NOPREFIX keeps an & in a colour name from turning into an underline.
    DrawLine(dc, Wide(ColourName(colour)).c_str(), nameRect,
             GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), DT_NOPREFIX);
    SelectObject(dc, old);
}

// Reached only when the title is owner-drawn, that is, when the editor's DPI differs from the
// system's; the text is indented by the scaled check width.
void DrawTitleItem(HDC dc, const DRAWITEMSTRUCT& item, int dpi) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    ScopedGdiObject font(CreateMenuFont(dpi));
    HGDIOBJ old = SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    RECT text = item.rcItem;
    text.left += ScaleMetric(SM_CXMENUCHECK, dpi);
    DrawLine(dc, MenuTitle(item.itemID == kBackColourTitleId), text,
             GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0);
    SelectObject(dc, old);
}

}  // namespace

// Anything that is not a colour item or a title returns false, so the host's default handling goes
// on.
bool MeasureColourMenuItem(HWND host, MEASUREITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU) return false;
    const int dpi = HostDpi(host);
    ColourItem colour;
    if (ColourItemOf(item->itemID, &colour)) {
        const ColourItemMetrics& metrics = MeasureColourItems(dpi);
        // The width follows the drawing: the check column, the swatch and the name, plus 4 pixels
        // of margin.
        item->itemWidth = static_cast<UINT>(metrics.nameWidth + ScaleMetric(SM_CXMENUCHECK, dpi) +
                                            metrics.swatchWidth + 4);
        item->itemHeight = static_cast<UINT>(ScaleMetric(SM_CYMENU, dpi));
        return true;
    }
    if (item->itemID != kTextColourTitleId && item->itemID != kBackColourTitleId) return false;
    ScopedScreenDC screen;
    ScopedGdiObject font(CreateMenuFont(dpi));
    HGDIOBJ old = SelectObject(screen.get(), font.get());
    const int width = TextWidth(screen.get(), MenuTitle(item->itemID == kBackColourTitleId));
    SelectObject(screen.get(), old);
    item->itemWidth =
        static_cast<UINT>((width > 0 ? width : 0) + ScaleMetric(SM_CXMENUCHECK, dpi) * 11 / 10);
    item->itemHeight = static_cast<UINT>(ScaleMetric(SM_CYMENU, dpi));
    return true;
}

bool DrawColourMenuItem(HWND host, const DRAWITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU) return false;
    ColourItem colour;
    if (ColourItemOf(item->itemID, &colour)) {
        DrawColourItem(item->hDC, *item, colour, HostDpi(host));
        return true;
    }
    if (item->itemID != kTextColourTitleId && item->itemID != kBackColourTitleId) return false;
    DrawTitleItem(item->hDC, *item, HostDpi(host));
    return true;
}

// Handles a hex digit typed in an open colour menu: the menu is recognised by its first item being
// a title, and the digit picks the colour with that index. Non-digits and other menus return 0,
// which leaves the default behaviour.
LRESULT ColourMenuChar(HWND host, wchar_t typed, HMENU menu) {
    const int digit = HexDigitValue(typed);
    if (digit < 0 || !menu) return 0;
    const UINT first = GetMenuItemID(menu, 0);
    if (first != kTextColourTitleId && first != kBackColourTitleId) return 0;
    const UINT id = (first == kBackColourTitleId ? kBackColourIdBase : kTextColourIdBase) + digit;
    // Only a colour the menu shows: the names end the menu at the first empty one.
    if (GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) return 0;
    // The pick goes to the host as a posted command, and MNC_CLOSE closes the menu.
    PostMessageW(host, WM_COMMAND, id, 0);
    return MAKELRESULT(0, MNC_CLOSE);
}

// Returns 0 when there is no toolbar host, no toolbar or no menu; otherwise returns 1, whether or
// not a colour was chosen.
int ShowColourMenu(EditorWindow* editor, bool background) {
    HWND host = editor->toolbarHost;
    if (!host || !editor->toolbar) return 0;
    ScopedMenu menu(CreatePopupMenu());
    if (!menu) return 0;
    const UINT title = background ? kBackColourTitleId : kTextColourTitleId;
    // At the system's DPI the menu draws its title itself; elsewhere the owner scales it.
    if (editor->dpi != SystemDpi())
        AppendMenuW(menu.get(), MF_OWNERDRAW, title, MenuTitle(background));
    else
        AppendMenuW(menu.get(), MF_STRING, title, MenuTitle(background));
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    const UINT base = background ? kBackColourIdBase : kTextColourIdBase;
    for (int i = 0; i < kColourCount; ++i) {
        const char* name = ColourName({background, i});
        // Stops at the first empty name, so a digit past the listed colours finds no item in
        // ColourMenuChar.
        if (!name[0]) break;
        // For owner-drawn items this argument is item data, not shown text; the drawing code reads
        // the name from the settings by id.
        AppendMenuW(menu.get(), MF_OWNERDRAW, base + i, reinterpret_cast<LPCWSTR>(name));
    }
    RECT button{};
    // Button 21 opens the text colours and 22 the background colours; its rectangle is mapped to
    // screen coordinates, so the menu opens under its bottom-left corner.
    const UINT buttonId = CommandButtonId(background ? 22 : 21);
    SendMessageW(editor->toolbar, TB_GETRECT, buttonId, reinterpret_cast<LPARAM>(&button));
    MapWindowPoints(editor->toolbar, HWND_DESKTOP, reinterpret_cast<POINT*>(&button), 2);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of sending WM_COMMAND to the host.
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON, button.left,
        button.bottom, host, nullptr));
    ColourItem picked;
    // Only ids in a colour range are forwarded, and they are posted to the editor window rather
    // than the host; the title or a dismissal posts nothing.
    if (ColourItemOf(chosen, &picked)) PostMessageW(editor->window, WM_COMMAND, chosen, 0);
    return 1;
}
