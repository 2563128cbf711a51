/*
 * Runs the system font dialog for an editor window and turns the choice into the editing area's
 * named commands. InitialFont seeds the dialog from the format at the caret. On WM_INITDIALOG the
 * hook fills the size box with the points of the seven HTML sizes, then subclasses it so the
 * dialog cannot change it; the old procedure is kept in a window property and restored on
 * WM_NCDESTROY. After OK, the face and size are always sent, and bold, italic, underline and
 * colour only when they differ from the starting font.
 */
#include "window/FontDialog.h"

#include <commdlg.h>
#include <oleauto.h>

#include "platform/Barrier.h"
#include "text/BoundedFormat.h"
#include "window/CommandTable.h"
#include "window/EditingCommand.h"
#include "window/EditorWindow.h"

namespace {

constexpr int kSizeBox = 1138;       // the dialog's size combo box
constexpr int kStrikeoutBox = 1040;  // its strikeout check box
constexpr DWORD kFontFlags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS |
                             CF_FORCEFONTEXIST | CF_NOSCRIPTSEL | CF_NOVERTFONTS;
// Window property that holds the size box's original procedure while SizeBoxProc replaces it.
constexpr wchar_t kOldProcProperty[] = L"PmHtmlEditSizeBoxProc";

// The size box lets the dialog find and select the sizes it shows, nothing else: the dialog
// would otherwise refill it with the face's own sizes.
LRESULT CALLBACK SizeBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("SizeBoxProc", LRESULT{}, [&]() -> LRESULT {
        auto old = reinterpret_cast<WNDPROC>(GetPropW(box, kOldProcProperty));
        // The five messages that would change the list or its selection are swallowed with 0. On
        // WM_NCDESTROY the property is removed and the old procedure is put back before the
        // message reaches it. If there is no old procedure, DefWindowProcW is used.
        switch (message) {
            case CB_ADDSTRING:
            case CB_DELETESTRING:
            case CB_INSERTSTRING:
            case CB_RESETCONTENT:
            case CB_SETCURSEL: return 0;
            case WM_NCDESTROY:
                RemovePropW(box, kOldProcProperty);
                SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
                break;
        }
        return old ? CallWindowProcW(old, box, message, wParam, lParam)
                   : DefWindowProcW(box, message, wParam, lParam);
    });
}

void OnHookInit(HWND dialog, const CHOOSEFONTW* choose) {
    HWND box = GetDlgItem(dialog, kSizeBox);
    if (box) {
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
        // twelve starts at 0, so the first entry is selected when neither the starting size nor 12
        // points is among the seven.
        int select = -1, twelve = 0;
        for (int size = 1; size <= 7; ++size) {
            wchar_t text[8];
            BoundedPrintfW(text, 8, L"%d", PointsOfHtmlSize(size));
            // Inserted, not added: a sorting box would put "8" after "36".
            const int index = static_cast<int>(
                SendMessageW(box, CB_INSERTSTRING, size - 1, reinterpret_cast<LPARAM>(text)));
            // iPointSize is in tenths. For example, an entry of 14 points matches a starting
            // iPointSize of 140.
            if (PointsOfHtmlSize(size) * 10 == choose->iPointSize) select = index;
            if (PointsOfHtmlSize(size) == 12) twelve = index;
        }
        SendMessageW(box, CB_SETCURSEL, select >= 0 ? select : twelve, 0);
        // Subclassing comes only after the fill: SizeBoxProc would swallow the reset, inserts and
        // selection sent above.
        SetPropW(box, kOldProcProperty,
                 reinterpret_cast<HANDLE>(GetWindowLongPtrW(box, GWLP_WNDPROC)));
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SizeBoxProc));
    }
    // RunFontDialog never reads lfStrikeOut, so the choice is disabled.
    if (HWND strikeout = GetDlgItem(dialog, kStrikeoutBox)) EnableWindow(strikeout, FALSE);
}

UINT_PTR CALLBACK FontHookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    return barrier::Run("FontHookProc", UINT_PTR{}, [&]() -> UINT_PTR {
        if (message == WM_INITDIALOG)
            OnHookInit(dialog, reinterpret_cast<const CHOOSEFONTW*>(lParam));
        // Returning 0 lets the dialog do its default processing of every message, WM_INITDIALOG
        // included.
        return 0;
    });
}

// The font at the caret as the dialog's starting font.
void InitialFont(EditorWindow* editor, LOGFONTW* font, CHOOSEFONTW* choose) {
    CaretFormat format;
    // Without an area, the format keeps its defaults, so the message font and 12 points are used.
    if (editor->area) editor->area->ReadCaretFormat(&format);
    if (format.hasFace && !format.face.empty()) {
        lstrcpynW(font->lfFaceName, format.face.c_str(), LF_FACESIZE);
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            lstrcpynW(font->lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
    }
    const int tenths = (format.points > 0 ? format.points : 12) * 10;
    choose->iPointSize = tenths;
    font->lfHeight = -((editor->dpi * tenths + 36) * 100 / 7200);
    font->lfWeight = format.bold ? FW_BOLD : FW_NORMAL;
    font->lfItalic = format.italic ? TRUE : FALSE;
    font->lfUnderline = format.underline ? TRUE : FALSE;
    font->lfCharSet = DEFAULT_CHARSET;
    // An unknown colour starts as 0, so any colour the user picks other than that counts as a
    // change.
    choose->rgbColors = format.hasColour ? format.colour : 0;
}

}  // namespace

// Rounds to the nearest whole point, halves up, before mapping: 125 tenths gives 13 points and 124
// gives 12.
int HtmlSizeForTenths(int tenths) { return HtmlSizeForPoints((tenths + 5) / 10); }

int RunFontDialog(EditorWindow* editor) {
    LOGFONTW font{};
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = editor->window;
    choose.lpLogFont = &font;
    choose.Flags = kFontFlags;
    choose.lpfnHook = FontHookProc;
    InitialFont(editor, &font, &choose);
    // Kept so that only the toggles that actually changed are sent; the named Bold, Italic and
    // Underline commands flip the current state.
    const LOGFONTW before = font;
    const COLORREF colourBefore = choose.rgbColors;
    // A cancel sends nothing and returns 0.
    if (!ChooseFontW(&choose)) return 0;
    // The face is sent even when it is unchanged.
    ExecEditingCommandText(editor, L"FontName", font.lfFaceName);
    if (choose.iPointSize > 0) {
        wchar_t size[4];
        // The HTML size is a single digit, 1 to 7, so four characters are enough.
        BoundedPrintfW(size, 4, L"%d", HtmlSizeForTenths(choose.iPointSize));
        ExecEditingCommandText(editor, L"FontSize", size);
    }
    // Only a change to exactly bold or exactly normal toggles Bold; another weight, such as 600,
    // is ignored.
    if (font.lfWeight != before.lfWeight &&
        (font.lfWeight == FW_BOLD || font.lfWeight == FW_NORMAL))
        ExecEditingCommandText(editor, L"Bold", nullptr);
    if ((font.lfItalic != 0) != (before.lfItalic != 0))
        ExecEditingCommandText(editor, L"Italic", nullptr);
    if ((font.lfUnderline != 0) != (before.lfUnderline != 0))
        ExecEditingCommandText(editor, L"Underline", nullptr);
    if (choose.rgbColors != colourBefore) {
        wchar_t hex[8];
        // The colour goes to the editing command as text in an eight-character buffer.
        ColourHex(choose.rgbColors, hex);
        ExecEditingCommandText(editor, L"ForeColor", hex);
    }
    return 1;
}
