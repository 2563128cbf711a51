// The record behind a pmv::View and the waits of the layer.
#pragma once

#include <wrl/client.h>

#include "platform/browser/BrowserLayer.h"
#include "platform/htmlview/HtmlView.h"

namespace pmv {

struct View::State {
    HWND outer = nullptr;
    HWND server = nullptr;
    Microsoft::WRL::ComPtr<pmb::Controller> controller;
    Microsoft::WRL::ComPtr<pmb::View> page;
    Microsoft::WRL::ComPtr<IDocHostUIHandler> uiHandler;
    std::unique_ptr<Document> document;
    std::function<void(const std::wstring&)> documentComplete;
    bool busy = false;
    // The view itself asked for the next navigation; every other one was started by the
    // document (a refresh, a location change, a form) and is refused.
    bool ownNavigation = false;
    unsigned refusedNavigations = 0;
    bool loaded = false;
    bool inDocumentComplete = false;
    unsigned serial = 0;
    std::wstring printFile;
};

// Waits until done() holds, dispatching only the browser layer's messages; false after
// timeoutMs.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs);
// Waits until a completion replaced E_PENDING in result: its value, or a time-out error.
HRESULT WaitForResult(const HRESULT& result, DWORD timeoutMs);
// A protocol call on the page, waited for: the result object as JSON text.
HRESULT CallMethod(pmb::View* page, const wchar_t* method, const std::wstring& params,
                   std::wstring* resultJson);
// The process's browser environment for this module, started on first use.
HRESULT SharedEnvironment(pmb::Environment** environment);

// Runs a script in the document's page and takes its string answer (E_FAIL for anything else).
HRESULT StringResult(View* view, const std::wstring& script, std::wstring* text);

}  // namespace pmv
