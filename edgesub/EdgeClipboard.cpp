// Copy, cut and paste of the engine's page over the system clipboard: the browser behind the
// page keeps a clipboard of its own that no other program sees.
#include <wchar.h>

#include "edgesub/Edge.h"
#include "platform/browser/ClipboardBridge.h"

namespace edgesub {

int CEdge::ClipboardCommand(const wchar_t* name) {
    if (!view || name == nullptr) return 0;
    // The page stays alive for the call even when the instance is destroyed under a wait.
    Microsoft::WRL::ComPtr<pmb::View> page = view;
    if (_wcsicmp(name, L"paste") == 0)
        return pmb::PasteClipboard(page.Get(), parentWindow) == pmb::PasteOutcome::Pasted ? 1 : 0;
    const bool cut = _wcsicmp(name, L"cut") == 0;
    if (!cut && _wcsicmp(name, L"copy") != 0) return 0;
    const HRESULT hr =
        pmb::CopySelectionToClipboard(page.Get(), parentWindow, cut ? pmb::kCopyCut : 0u);
    return hr == S_OK ? 1 : 0;
}

bool IsClipboardCommand(const wchar_t* name) {
    return name != nullptr && (_wcsicmp(name, L"copy") == 0 || _wcsicmp(name, L"cut") == 0 ||
                               _wcsicmp(name, L"paste") == 0);
}

}  // namespace edgesub
