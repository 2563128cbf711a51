// Waiting for the browser: the document calls answer synchronously, as the IE engine's do.
#include "platform/Barrier.h"
#include "platform/browser/LayerWait.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kCallTimeoutMs = 15000;
constexpr DWORD kInputSettleMs = 2000;

// Starts a call whose completion gives an error and JSON text, and waits for that answer;
// nullJson stands for an answer without text.
template <typename Start>
HRESULT WaitForAnswer(Start start, const wchar_t* nullJson, std::wstring* resultJson) {
    struct Reply {
        bool done = false;
        HRESULT error = E_PENDING;
        std::wstring json;
    };
    auto reply = std::make_shared<Reply>();
    HRESULT hr = start([reply, nullJson](HRESULT error, const wchar_t* json) {
        // Only the reply record is written: after a time-out it is all that is left of the call.
        return barrier::RunHr("document call answer", [&] {
            reply->json = json ? json : nullJson;
            reply->error = error;
            reply->done = true;
            return S_OK;
        });
    });
    if (FAILED(hr)) return hr;
    if (!WaitFor([&] { return reply->done; }, kCallTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (resultJson) *resultJson = reply->json;
    return reply->error;
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
    // Only the layer's own messages: user input and the host's and editor's messages stay
    // queued until the answer is in, so none of them runs inside a document call.
    return pmb::WaitForLayer(done, timeoutMs);
}

HRESULT WaitForResult(const HRESULT& result, DWORD timeoutMs) {
    if (!WaitFor([&] { return result != E_PENDING; }, timeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    return result;
}

HRESULT CallMethod(pmb::View* page, const wchar_t* method, const std::wstring& params,
                   std::wstring* resultJson) {
    return WaitForAnswer(
        [&](auto completed) {
            return page->CallDevToolsProtocolMethod(method, params.c_str(), completed);
        },
        L"", resultJson);
}

HRESULT View::Evaluate(const std::wstring& script, std::wstring* resultJson) {
    // What the wait dispatches may end this view (a handler of its document's completion): the
    // state stays for the call, and a closed page fails the script.
    std::shared_ptr<State> state = state_;
    if (!state->page) return E_UNEXPECTED;
    // Keys and clicks sent to the view are handled before the document is read or changed, as
    // in a view whose input handling is over when the input message returns.
    if (state->controller) {
        WaitFor(
            [&state] {
                int pending = 0;
                return FAILED(state->controller->GetPendingInput(&pending)) || pending <= 0;
            },
            kInputSettleMs);
    }
    return WaitForAnswer(
        [&](auto completed) { return state->page->ExecuteScript(script.c_str(), completed); },
        L"null", resultJson);
}

HRESULT View::Post(const std::wstring& script) {
    if (!state_->page) return E_UNEXPECTED;
    return state_->page->ExecuteScript(script.c_str(),
                                       [](HRESULT, const wchar_t*) { return S_OK; });
}

}  // namespace pmv
