// The debug page (144): the template countermeasure, window reuse and design mode with the
// engine library.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <memory>

#include "platform/Barrier.h"
#include "resources/SettingsPageIds.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"

namespace {

// Bit 2 of the record's detail field holds the template countermeasure switch.
constexpr uint32_t kDetailTemplateFix = 2;

// Holds the record that PageRecord takes from the init parameter. The state is attached at
// WM_INITDIALOG and dropped at WM_DESTROY.
struct DebugPage {
    EditorSettings* record;
};

INT_PTR OnInit(HWND page, LPARAM param) {
    DebugPage* state =
        AttachPageState(page, std::make_unique<DebugPage>(DebugPage{PageRecord(param)}));
    const EditorSettings& s = *state->record;
    SetChecked(page, IDC_REUSE_WINDOW, s.reuseWindow != 0);
    // reuseWindow has three states: 0 off, 1 reuse, 2 reuse more. The second box is ticked only
    // for 2.
    SetChecked(page, IDC_REUSE_MORE, s.reuseWindow == 2);
    SetChecked(page, IDC_TEMPLATE_FIX, s.detail & kDetailTemplateFix);
    SetChecked(page, IDC_EDGE_DESIGN_MODE, s.detail & kDetailEdgeDesignMode);
    return TRUE;
}

INT_PTR OnApply(HWND page) {
    EditorSettings& s = *PageState<DebugPage>(page)->record;
    // The "more" box counts only while the reuse box is ticked. Reuse cleared with "more" ticked
    // stores 0.
    s.reuseWindow =
        IsChecked(page, IDC_REUSE_WINDOW) ? (IsChecked(page, IDC_REUSE_MORE) ? 2 : 1) : 0;
    // detail is passed in and reassigned each time, so the two checks apply in turn to the same
    // value.
    s.detail = BitFromCheck(page, IDC_TEMPLATE_FIX, s.detail, kDetailTemplateFix);
    s.detail = BitFromCheck(page, IDC_EDGE_DESIGN_MODE, s.detail, kDetailEdgeDesignMode);
    return AnswerNotification(page, PSNRET_NOERROR);
}

}  // namespace

// Only init, notify and destroy are handled. Every other message returns FALSE.
INT_PTR CALLBACK DebugPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("DebugPageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInit(page, lParam);
            case WM_NOTIFY:
                return AnswerPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), kHelpDebug,
                                        OnApply);
            case WM_DESTROY: return DropPageState<DebugPage>(page);
            default: return FALSE;
        }
    });
}
