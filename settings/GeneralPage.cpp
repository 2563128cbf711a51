// The general page (133): style sheet, toolbar size, multi-line header fields, the two viewable
// switches, deselect after copy and automatic URL detection.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <iterator>

#include "platform/Barrier.h"
#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "resources/SettingsPageIds.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"

namespace {

// One limit serves both sides: OnInit caps the edit at 512 units, and OnApply passes it to
// ReadControlText along with the record's size.
constexpr int kStyleSheetLimit = 512;  // units in the edit; bytes in the record
constexpr int kMinLines = 2;
constexpr int kMaxLines = 10;
// These command ids come back directly from TrackPopupMenu because of TPM_RETURNCMD.
constexpr UINT kResetDefault = 100;
constexpr UINT kResetInternational = 101;
// These ids are string resources loaded from Process().resourceModule.
constexpr UINT kDefaultStyleSheet = 3;  // string resources of the style sheets
constexpr UINT kInternationalStyleSheet = 4;
// Bit 1 of detail holds the deselect-after-copy switch. Bit 2 is the debug page's template fix.
constexpr uint32_t kDetailDeselectAfterCopy = 1;

// Toolbar size list: item, and the stored value it stands for.
constexpr uint32_t kToolbarValues[] = {0, 16, 1, 2, 3, 4};

struct GeneralPage {
    EditorSettings* record;
};

// Linear search for the stored value's index. Stored 2 gives item 3, "Very large(200%)". An
// unknown value such as 7 falls back to item 1.
int ToolbarItemOf(uint32_t stored) {
    for (int i = 0; i < static_cast<int>(std::size(kToolbarValues)); ++i) {
        if (kToolbarValues[i] == stored) return i;
    }
    return 1;  // "standard": 16 and any value the list does not name
}

// The field is read as signed and clamped to 2 through 10. An empty field gives 2, "-3" gives 2,
// and "25" gives 10.
uint32_t LinesFromField(HWND page) {
    BOOL read = FALSE;
    const int lines = static_cast<int>(GetDlgItemInt(page, IDC_MULTI_COUNT, &read, TRUE));
    if (!read || lines < kMinLines) return kMinLines;
    return lines > kMaxLines ? kMaxLines : static_cast<uint32_t>(lines);
}

void FillToolbarSizes(HWND page, uint32_t stored) {
    const wchar_t* items[] = {
        PageText(L"自動", L"Automatic"),
        PageText(L"標準サイズ(100%)", L"Standard(100%)"),
        PageText(L"大きいサイズ(150%)", L"Large(150%)"),
        PageText(L"特大サイズ(200%)", L"Very large(200%)"),
        L"300%",
        L"400%",
    };
    FillHostCombo(GetDlgItem(page, IDC_TOOLBAR_SIZE), items, static_cast<int>(std::size(items)),
                  ToolbarItemOf(stored));
}

INT_PTR OnInit(HWND page, LPARAM param) {
    GeneralPage* state =
        AttachPageState(page, std::make_unique<GeneralPage>(GeneralPage{PageRecord(param)}));
    const EditorSettings& s = *state->record;
    HWND styleSheet = GetDlgItem(page, IDC_STYLE_SHEET);
    SendMessageW(styleSheet, EM_LIMITTEXT, kStyleSheetLimit, 0);
    // The buffer is one byte longer than the field and starts zeroed. A field filled to its last
    // byte still ends in a zero.
    char text[kStyleSheetSize + 1] = {};
    memcpy(text, s.styleSheet, kStyleSheetSize);
    WriteControlText(styleSheet, text);
    // The edit is attached only when the host offers the PmSvcAttachEditControl service.
    if (auto attach = HostService<PmFnAttachWindow>(PmSvcAttachEditControl)) attach(styleSheet);
    FillToolbarSizes(page, s.toolbarBig);
    SetChecked(page, IDC_MULTI_TO, s.multiLineHeader & 1);
    SetChecked(page, IDC_MULTI_CC, s.multiLineHeader & 2);
    SetChecked(page, IDC_MULTI_BCC, s.multiLineHeader & 4);
    // The spin range matches the clamp in LinesFromField. Typed text is clamped again on apply.
    SendDlgItemMessageW(page, IDC_MULTI_COUNT_SPIN, UDM_SETRANGE32, kMinLines, kMaxLines);
    SetDlgItemInt(page, IDC_MULTI_COUNT, s.multLineCount, FALSE);
    SetChecked(page, IDC_INLINE_VIEWABLE, s.inlineViewable != 0);
    SetChecked(page, IDC_SENT_VIEWABLE, s.sentViewable != 0);
    SetChecked(page, IDC_DESELECT_AFTER_COPY, s.detail & kDetailDeselectAfterCopy);
    // The engine library clears the selection itself after a copy.
    EnableWindow(GetDlgItem(page, IDC_DESELECT_AFTER_COPY), s.engine != 1);
    SetChecked(page, IDC_AUTO_URL, s.autoUrlDetect != 0);
    return TRUE;
}

// The reset menu under the button: a default style sheet goes into the edit, stored on apply.
INT_PTR OnReset(HWND page) {
    RECT button{};
    GetWindowRect(GetDlgItem(page, IDC_STYLE_RESET), &button);
    // If the popup cannot be created, the click is still reported as handled.
    ScopedMenu menu(CreatePopupMenu());
    if (!menu) return TRUE;
    AppendMenuW(
        menu.get(), MF_STRING, kResetDefault,
        PageText(L"標準にリセット(MS Pゴシック指定)", L"Reset to default(MS P Gothic font)"));
    AppendMenuW(menu.get(), MF_STRING, kResetInternational,
                PageText(L"外国語も表示出来るようにリセット(Tahoma font)",
                         L"Reset for international(Tahoma font)"));
    SetMenuDefaultItem(menu.get(), kResetDefault, FALSE);
    // Dismissing the menu returns 0, which is neither reset id, so nothing is changed.
    const UINT chosen =
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                         button.left, button.bottom, 0, page, nullptr));
    if (chosen != kResetDefault && chosen != kResetInternational) return TRUE;
    // LoadStringW cuts strings longer than 127 units and ends them with a zero.
    wchar_t sheet[128] = {};
    LoadStringW(Process().resourceModule,
                chosen == kResetDefault ? kDefaultStyleSheet : kInternationalStyleSheet, sheet,
                static_cast<int>(std::size(sheet)));
    // Only the edit changes here. The record takes the new text on apply, and cancelling the sheet
    // discards it.
    SetDlgItemTextW(page, IDC_STYLE_SHEET, sheet);
    return TRUE;
}

INT_PTR OnCommand(HWND page, int id, int code) {
    // Every other command returns FALSE.
    if (id == IDC_STYLE_RESET && code == BN_CLICKED) return OnReset(page);
    return FALSE;
}

INT_PTR OnApply(HWND page) {
    EditorSettings& s = *PageState<GeneralPage>(page)->record;
    ReadControlText(GetDlgItem(page, IDC_STYLE_SHEET), s.styleSheet, kStyleSheetSize,
                    kStyleSheetLimit);
    // CB_ERR, or any index past the table, leaves toolbarBig unchanged.
    const LRESULT item = SendDlgItemMessageW(page, IDC_TOOLBAR_SIZE, CB_GETCURSEL, 0, 0);
    if (item >= 0 && item < static_cast<LRESULT>(std::size(kToolbarValues)))
        s.toolbarBig = kToolbarValues[item];
    // Bits 1, 2 and 4 stand for To, Cc and Bcc, as in OnInit. Each call works on the value the
    // previous one returned.
    s.multiLineHeader = BitFromCheck(page, IDC_MULTI_TO, s.multiLineHeader, 1);
    s.multiLineHeader = BitFromCheck(page, IDC_MULTI_CC, s.multiLineHeader, 2);
    s.multiLineHeader = BitFromCheck(page, IDC_MULTI_BCC, s.multiLineHeader, 4);
    // The clamp applies whatever the spin control shows, so typed values outside 2 to 10 are
    // corrected here.
    s.multLineCount = LinesFromField(page);
    s.inlineViewable = IsChecked(page, IDC_INLINE_VIEWABLE) ? 1 : 0;
    s.sentViewable = IsChecked(page, IDC_SENT_VIEWABLE) ? 1 : 0;
    s.detail = BitFromCheck(page, IDC_DESELECT_AFTER_COPY, s.detail, kDetailDeselectAfterCopy);
    s.autoUrlDetect = IsChecked(page, IDC_AUTO_URL) ? 1 : 0;
    return AnswerNotification(page, PSNRET_NOERROR);
}

}  // namespace

// Handles init, command, notify and destroy. Every other message returns FALSE.
INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("GeneralPageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInit(page, lParam);
            case WM_COMMAND: return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
            case WM_NOTIFY:
                return AnswerPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), kHelpGeneral,
                                        OnApply);
            case WM_DESTROY: return DropPageState<GeneralPage>(page);
            default: return FALSE;
        }
    });
}
