// The view's copy, cut and paste over the system clipboard.
#include "platform/browser/ClipboardBridge.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kInputSettleMs = 2000;

// Keys and clicks sent to the view are handled before the selection is read or replaced.
void SettleInput(View::State* state) {
    if (!state->controller) return;
    WaitFor(
        [state] {
            int pending = 0;
            return FAILED(state->controller->GetPendingInput(&pending)) || pending <= 0;
        },
        kInputSettleMs);
}

}  // namespace

HRESULT View::CopyToClipboard(bool cut) {
    std::shared_ptr<State> state = state_;
    if (!state->page) return E_UNEXPECTED;
    SettleInput(state.get());
    const unsigned flags = pmb::kCopyIeEngineMarks | (cut ? pmb::kCopyCut : 0u);
    return pmb::CopySelectionToClipboard(state->page.Get(), state->server, flags);
}

HRESULT View::PasteFromClipboard() {
    std::shared_ptr<State> state = state_;
    if (!state->page) return E_UNEXPECTED;
    SettleInput(state.get());
    switch (pmb::PasteClipboard(state->page.Get(), state->server)) {
        case pmb::PasteOutcome::Pasted: return S_OK;
        case pmb::PasteOutcome::Nothing:
        case pmb::PasteOutcome::Files: return S_FALSE;
        case pmb::PasteOutcome::ClipboardBusy: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        case pmb::PasteOutcome::Failed: break;
    }
    return E_FAIL;
}

}  // namespace pmv
