// Making the toolbar strip of a full-mode editor window and placing it under the header pane.
#include "PmHtmlEditApi.h"
#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/EditorWindow.h"
#include "window/Toolbar.h"
#include "window/ToolbarInternal.h"

namespace {

// The boxes' creation heights include their drop lists: with an item height of 23, the name box is
// 460 pixels and the size box 184.
constexpr int kNameBoxDropItems = 20;
constexpr int kSizeBoxDropItems = 8;
constexpr int kUiFontInset = 9;  // the boxes' font is this much lower than a toolbar item
constexpr wchar_t kUiFontFace[] = L"ＭＳ Ｐゴシック";

// Destroying the host also destroys its children, the toolbar and the boxes, so only the handles
// are reset. A zero toolbarHeight leaves no room in the layout.
void DestroyStrip(EditorWindow* editor) {
    if (editor->toolbarHost) DestroyWindow(editor->toolbarHost);
    editor->toolbarHost = editor->toolbar = nullptr;
    editor->fontNameCombo = editor->fontSizeCombo = nullptr;
    editor->toolbarHeight = 0;
}

// Returning 0 stops the enumeration at the first match.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// With DEFAULT_CHARSET the face is enumerated in any character set; found stays false when no font
// has that name.
bool FaceInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    ScopedScreenDC screen;
    EnumFontFamiliesExW(screen.get(), &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The boxes' face: ＭＳ Ｐゴシック where the system has it; elsewhere the system's message font,
// which every Windows links to its Japanese font, so the face names still show.
void ChooseUiFace(LOGFONTW* font) {
    if (FaceInstalled(kUiFontFace)) {
        lstrcpynW(font->lfFaceName, kUiFontFace, LF_FACESIZE);
        return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        lstrcpynW(font->lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
    else
        lstrcpynW(font->lfFaceName, kUiFontFace, LF_FACESIZE);
}

// Created with no size; LayoutToolbar places and sizes it.
HWND CreateToolbarControl(HWND host) {
    return CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, kToolbarStyle, 0, 0, 0, 0, host,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbarControlId)),
                           nullptr, nullptr);
}

void AddButtons(HWND toolbar, const ToolbarMetrics& metrics) {
    // The structure size must be set before any button is added. ToolbarImages gives null for an
    // unknown size, and the buttons then have no images.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(metrics.cxcy, metrics.cxcy));
    SendMessageW(toolbar, TB_SETEXTENDEDSTYLE, 0,
                 TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
    SendMessageW(toolbar, TB_SETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(ToolbarImages(metrics.cxcy)));
    TBBUTTON buttons[kToolbarButtonCount] = {};
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        const ToolbarButtonRow& row = kToolbarButtons[i];
        TBBUTTON& button = buttons[i];
        // A separator's image is its width: the first one holds the two boxes.
        button.iBitmap = row.image >= 0 ? row.image : (i == 0 ? metrics.separatorWidth : 0);
        button.idCommand = RowButtonId(row);
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = row.style;
        // -1: no text label, only an image.
        button.iString = -1;
    }
    SendMessageW(toolbar, TB_ADDBUTTONSW, kToolbarButtonCount, reinterpret_cast<LPARAM>(buttons));
}

HWND CreateBox(HWND toolbar, DWORD style, int id, const RECT& place) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, L"ComboBox", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | style, place.left,
                           place.top, place.right - place.left, place.bottom - place.top, toolbar,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// The boxes take their places from toolbar item 0, the wide separator, and item 1. When item 1 has
// no height, cxcy + 7 is used instead.
void CreateBoxes(EditorWindow* editor, const ToolbarMetrics& metrics) {
    RECT first{}, bold{};
    SendMessageW(editor->toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(editor->toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bold));
    int itemHeight = bold.bottom - bold.top;
    if (itemHeight <= 0) itemHeight = metrics.cxcy + 7;
    const RECT namePlace{first.left, first.top, first.left + metrics.nameWidth,
                         first.top + itemHeight * kNameBoxDropItems};
    // The size box starts 2 pixels after the name box's width, on item 1's top.
    const RECT sizePlace{metrics.nameWidth + 2, bold.top, metrics.nameWidth + 2 + metrics.sizeWidth,
                         bold.top + itemHeight * kSizeBoxDropItems};
    editor->fontNameCombo = CreateBox(editor->toolbar, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                                      kFontNameBoxId, namePlace);
    editor->fontSizeCombo = CreateBox(editor->toolbar, CBS_DROPDOWNLIST, kFontSizeBoxId, sizePlace);
    if (editor->fontSizeCombo) FillFontSizeBox(editor->fontSizeCombo);
    // The list keeps to the font list only when the useFontList setting is nonzero.
    if (editor->fontNameCombo) FillFontNameBox(editor->fontNameCombo, Settings().useFontList != 0);

    LOGFONTW font{};
    // A positive lfHeight is the cell height: an item height of 23 gives 14.
    font.lfHeight = itemHeight - kUiFontInset;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;  // the face names and the mail's fonts are often Japanese
    ChooseUiFace(&font);
    // The reset replaces the previous strip's font; the boxes of this strip get the new one at
    // once.
    editor->uiFont.reset(CreateFontIndirectW(&font));
    for (HWND box : {editor->fontNameCombo, editor->fontSizeCombo}) {
        if (box) SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(editor->uiFont.get()), TRUE);
    }
    // The host's services are optional: each is called only when the host offers it and the box
    // exists.
    if (auto attach = HostService<PmFnAttachWindow>(PmSvcAttachFontCombo))
        if (editor->fontNameCombo) attach(editor->fontNameCombo);
    if (auto attach = HostService<PmFnAttachWindow>(PmSvcAttachListCombo))
        if (editor->fontSizeCombo) attach(editor->fontSizeCombo);
}

}  // namespace

// The steps run in order. The old strip goes first, then the host and the toolbar are made and the
// button size is stored. The buttons must exist before the boxes, whose places come from
// TB_GETITEMRECT. Once the toolbar exists, the result is true even if a box failed.
bool CreateToolbar(EditorWindow* editor) {
    DestroyStrip(editor);
    editor->toolbarHost = CreateToolbarHost(editor->window);
    if (!editor->toolbarHost) return false;
    editor->toolbar = CreateToolbarControl(editor->toolbarHost);
    if (!editor->toolbar) {
        DestroyStrip(editor);
        return false;
    }
    const int cxcy = ToolbarButtonSize(Settings().toolbarBig, editor->dpi);
    HostLog(0, "HtmlEditor: CreateToolbarSub dpi=%u cxcyButton=%u",
            static_cast<unsigned>(editor->dpi), static_cast<unsigned>(cxcy));
    // The toolbar remembers its button size for the layout.
    SetWindowLongPtrW(editor->toolbar, GWLP_USERDATA, cxcy);
    const ToolbarMetrics metrics = ToolbarMetricsFor(cxcy);
    AddButtons(editor->toolbar, metrics);
    CreateBoxes(editor, metrics);
    return true;
}

void LayoutToolbar(EditorWindow* editor, int y) {
    if (!editor->toolbarHost || !editor->toolbar) {
        editor->toolbarHeight = 0;
        return;
    }
    // The button size CreateToolbar stored; the strip is that plus kStripPadding high.
    const int cxcy = static_cast<int>(GetWindowLongPtrW(editor->toolbar, GWLP_USERDATA));
    editor->toolbarHeight = cxcy + kStripPadding;
    SetWindowLongPtrW(editor->toolbar, GWL_STYLE, kToolbarStyle);
    RECT client{};
    GetClientRect(editor->window, &client);
    // The host spans the editor window's whole client width at y.
    SetWindowPos(editor->toolbarHost, nullptr, 0, y, client.right - client.left,
                 editor->toolbarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // Autosized first, then moved to kToolbarLeft inside the host.
    SendMessageW(editor->toolbar, TB_AUTOSIZE, 0, 0);
    SetWindowPos(editor->toolbar, nullptr, kToolbarLeft, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
