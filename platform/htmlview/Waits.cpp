// Waiting for the browser: the document calls answer synchronously, as the IE engine's do.
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kQueueBits = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
constexpr DWORD kPollMs = 20;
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
        reply->done = true;
        reply->error = error;
        reply->json = json ? json : nullJson;
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!WaitFor([&] { return reply->done; }, kCallTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (resultJson) *resultJson = reply->json;
    return reply->error;
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        MSG msg;
        // Only the layer's range: user input stays queued until the answer is in.
        if (PeekMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage,
                         PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, kPollMs, kQueueBits, 0);
    }
    return true;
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
    if (!state_->page) return E_UNEXPECTED;
    // Keys and clicks sent to the view are handled before the document is read or changed, as
    // in a view whose input handling is over when the input message returns.
    if (state_->controller) {
        WaitFor(
            [this] {
                int pending = 0;
                return FAILED(state_->controller->GetPendingInput(&pending)) || pending <= 0;
            },
            kInputSettleMs);
    }
    return WaitForAnswer(
        [&](auto completed) { return state_->page->ExecuteScript(script.c_str(), completed); },
        L"null", resultJson);
}

HRESULT View::Post(const std::wstring& script) {
    if (!state_->page) return E_UNEXPECTED;
    return state_->page->ExecuteScript(script.c_str(),
                                       [](HRESULT, const wchar_t*) { return S_OK; });
}

}  // namespace pmv
