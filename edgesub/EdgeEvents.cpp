// Events of the browser control: navigation and request filters, messages from the document,
// keys and focus.
#include <wchar.h>

#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "edgesub/ScriptText.h"

namespace edgesub {

namespace {

bool BeginsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

void CEdge::NavigateTo(const wchar_t* url) {
    if (!view) return;
    ownNavigation = 1;
    navigationCompleted = 0;
    view->Navigate(url);
}

// Links the user clicks never leave the document; the library's own navigations and, from a
// blank page, other blank pages and a first file go through. A document that was loaded from a
// file is never replaced by a navigation it starts itself: a mail's refresh to a blank page or
// back to its own file would drop the mail or the edits made to it.
HRESULT CEdge::OnNavigationStarting(pmb::NavigationStartingArgs& args) {
    Mark(200);
    std::wstring uri;
    if (FAILED(args.GetUri(&uri))) return S_OK;
    if (ownNavigation) {
        ownNavigation = 0;
        return S_OK;
    }
    if (navigateAfter[0]) return S_OK;
    if (BeginsWithNoCase(uri, L"about:") || BeginsWithNoCase(uri, L"file:")) {
        std::wstring source;
        if (SUCCEEDED(view->GetSource(&source)) &&
            (source.empty() || BeginsWithNoCase(source, L"about:"))) {
            return S_OK;
        }
    }
    ++refusedNavigations;
    return args.PutCancel(TRUE);
}

HRESULT CEdge::OnNewWindowRequested(pmb::NewWindowRequestedArgs& args) {
    std::wstring uri;
    if (FAILED(args.GetUri(&uri))) return S_OK;
    return args.PutHandled(TRUE);
}

HRESULT CEdge::OnNavigationCompleted(pmb::NavigationCompletedArgs& args) {
    Mark(210);
    BOOL success = FALSE;
    if (FAILED(args.GetIsSuccess(&success))) success = FALSE;
    EdgeProcess& s = State();
    if (success && s.haveStyleSheet) RunScript(s.styleSheetScript.c_str());
    navigationCompleted = 1;
    if (success) {
        // Nothing waits for the listeners; their completion only marks the script done.
        scriptDone = 0;
        std::shared_ptr<EdgeLife> lifeRecord = life;
        CEdge* self = this;
        view->ExecuteScript(kEventListenerScript, [self, lifeRecord](HRESULT, const wchar_t*) {
            if (lifeRecord->alive) self->scriptDone = 1;
            return S_OK;
        });
    }
    if (callbackContext && s.callbacks.OnNavigationCompleted)
        s.callbacks.OnNavigationCompleted(callbackContext);
    if (s.detailFlags & kDetailDesignMode) RunScript(kDesignModeScript);
    return S_OK;
}

HRESULT CEdge::OnWebMessageReceived(pmb::WebMessageReceivedArgs& args) {
    Mark(220);
    std::wstring message;
    if (FAILED(args.TryGetWebMessageAsString(&message))) return S_OK;
    EdgeProcess& s = State();
    if (message == L"click") {
        if (s.callbacks.OnClick) s.callbacks.OnClick(callbackContext, L"click");
        return S_OK;
    }
    if (message.size() < 5 || message.compare(0, 4, L"drop") != 0) return S_OK;
    if (message[4] == L' ') {
        if (s.callbacks.OnFileDropped)
            s.callbacks.OnFileDropped(callbackContext, message.c_str() + 5);
    } else if (message[4] == L'2') {
        ShowErrorBox(
            L"You cannot drop multiple files into a web browser. Please drop them onto "
            L"the title bar.",
            L"Webブラウザの中へ複数ファイルをドロップすることは出来ません。"
            L"タイトルバーにドロップしてください。");
    } else {
        ShowErrorBox(
            L"There is a limit to the size of the file that can be dropped into the web "
            L"browser. Please drop it onto the title bar.",
            L"Webブラウザの中はドロップできるファイルサイズに制限があります。"
            L"タイトルバーにドロップしてください。");
    }
    return S_OK;
}

// The client sees every key but Shift, Ctrl and Alt themselves; F5 and Ctrl+R are always
// swallowed so the document is never reloaded from the keyboard.
HRESULT CEdge::OnAcceleratorKeyPressed(pmb::AcceleratorKeyPressedArgs& args) {
    pmb::KeyEventKind kind = pmb::kKeyUp;
    UINT key = 0;
    if (FAILED(args.GetKeyEventKind(&kind)) || FAILED(args.GetVirtualKey(&key))) return S_OK;
    if (kind != pmb::kKeyDown && kind != pmb::kSystemKeyDown) return S_OK;
    EdgeProcess& s = State();
    if (key < VK_SHIFT || key > VK_MENU) {
        int message = kind == pmb::kSystemKeyDown ? WM_SYSKEYDOWN : WM_KEYDOWN;
        if (s.callbacks.OnAcceleratorKey &&
            s.callbacks.OnAcceleratorKey(callbackContext, message, static_cast<int>(key)))
            args.PutHandled(TRUE);
    }
    // R counts only with Ctrl: a layer that reports plain letters too must still let them type.
    bool reloadKey = key == VK_F5 || (key == 'R' && GetKeyState(VK_CONTROL) < 0);
    if (kind == pmb::kKeyDown && reloadKey) args.PutHandled(TRUE);
    return S_OK;
}

HRESULT CEdge::OnMoveFocusRequested(pmb::MoveFocusRequestedArgs& args) {
    pmb::MoveFocusReason reason = pmb::kMoveFocusProgrammatic;
    if (FAILED(args.GetReason(&reason))) return S_OK;
    EdgeProcess& s = State();
    if (s.callbacks.OnMoveFocusRequested &&
        s.callbacks.OnMoveFocusRequested(callbackContext, static_cast<int>(reason)))
        args.PutHandled(TRUE);
    return S_OK;
}

HRESULT CEdge::OnGotFocus() {
    EdgeProcess& s = State();
    if (callbackContext && s.callbacks.OnGotFocus) s.callbacks.OnGotFocus(callbackContext);
    return S_OK;
}

// Offline allows only file: requests; with image download off, file: images are refused too.
HRESULT CEdge::OnWebResourceRequested(pmb::WebResourceRequestedArgs& args) {
    if (offline || !imageDownload) {
        std::wstring uri;
        if (SUCCEEDED(args.GetUri(&uri)) && !BeginsWithNoCase(uri, L"file:")) {
            BlockRequest(args);
            return S_OK;
        }
    }
    pmb::ResourceContext context = pmb::kResourceAll;
    if (!imageDownload && SUCCEEDED(args.GetResourceContext(&context)) &&
        context == pmb::kResourceImage)
        BlockRequest(args);
    return S_OK;
}

void CEdge::BlockRequest(pmb::WebResourceRequestedArgs& args) {
    if (!environment) return;
    ComPtr<pmb::WebResourceResponse> response;
    if (SUCCEEDED(environment->CreateWebResourceResponse(403, L"Blocked by PmHtmlView", L"",
                                                         response.GetAddressOf())))
        args.PutResponse(response.Get());
}

}  // namespace edgesub
