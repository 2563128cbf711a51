// Event arguments and responses of the view: plain records that a handler reads and marks.
#pragma once

#include <string>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/RefCounted.h"

namespace pmb {

// A response the application builds for an intercepted request; OfferToFilters reads its status,
// reason and header text to fulfil that request.
class WebResourceResponseImpl : public RefCounted<WebResourceResponse> {
public:
    WebResourceResponseImpl(int status, std::wstring reason, std::wstring headers)
        : status_(status), reason_(std::move(reason)), headers_(std::move(headers)) {}
    // With no destination this returns E_POINTER and reads nothing; otherwise it copies the stored
    // code.
    HRESULT GetStatusCode(int* status) override {
        if (status == nullptr) return E_POINTER;
        *status = status_;
        return S_OK;
    }
    HRESULT GetReasonPhrase(std::wstring* reason) override {
        if (reason == nullptr) return E_POINTER;
        *reason = reason_;
        return S_OK;
    }
    // Raw header text, kept whole here and split into "Name: value" lines only when the request is
    // fulfilled.
    const std::wstring& headers() const { return headers_; }

private:
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

// Filled in before navigationStarting_ is raised; if a handler puts cancel, OnRequestPaused fails
// the document request instead of letting it load.
struct NavigationStartingRecord : NavigationStartingArgs {
    std::wstring uri;
    BOOL cancel = FALSE;
    HRESULT GetUri(std::wstring* out) override { return out ? (*out = uri, S_OK) : E_POINTER; }
    // Each call overwrites the flag, so of several handlers the last one to call this decides.
    HRESULT PutCancel(BOOL value) override { return cancel = value, S_OK; }
};

struct NavigationCompletedRecord : NavigationCompletedArgs {
    BOOL success = FALSE;
    int status = 0;
    HRESULT GetIsSuccess(BOOL* out) override { return out ? (*out = success, S_OK) : E_POINTER; }
    HRESULT GetWebErrorStatus(int* out) override { return out ? (*out = status, S_OK) : E_POINTER; }
};

struct NewWindowRequestedRecord : NewWindowRequestedArgs {
    std::wstring uri;
    BOOL handled = FALSE;
    HRESULT GetUri(std::wstring* out) override { return out ? (*out = uri, S_OK) : E_POINTER; }
    HRESULT PutHandled(BOOL value) override { return handled = value, S_OK; }
};

struct WebMessageReceivedRecord : WebMessageReceivedArgs {
    bool isString = false;
    std::wstring text;
    // Fails with E_INVALIDARG when the message was not a string, so a caller never reads text that
    // was never set.
    HRESULT TryGetWebMessageAsString(std::wstring* out) override {
        if (out == nullptr) return E_POINTER;
        if (!isString) return E_INVALIDARG;
        *out = text;
        return S_OK;
    }
};

// If no handler puts a response, OfferToFilters returns false and the request goes on to the
// view's own handling.
struct WebResourceRequestedRecord : WebResourceRequestedArgs {
    std::wstring uri;
    ResourceContext context = kResourceOther;
    // A shared reference, so the response stays alive after the handler returns while the view
    // builds the fulfil command from it.
    Ref<WebResourceResponseImpl> response;
    HRESULT GetUri(std::wstring* out) override { return out ? (*out = uri, S_OK) : E_POINTER; }
    HRESULT GetResourceContext(ResourceContext* out) override {
        return out ? (*out = context, S_OK) : E_POINTER;
    }
    HRESULT PutResponse(WebResourceResponse* value) override {
        // Only responses made by CreateWebResourceResponse come here.
        response =
            Ref<WebResourceResponseImpl>::Share(static_cast<WebResourceResponseImpl*>(value));
        return S_OK;
    }
};

}  // namespace pmb
