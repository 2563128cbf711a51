// Waiting for the browser: the document calls answer synchronously, as the IE engine's do.
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kQueueBits = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
constexpr DWORD kPollMs = 20;
constexpr DWORD kCallTimeoutMs = 15000;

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

HRESULT CallMethod(pmb::View* page, const wchar_t* method, const std::wstring& params,
                   std::wstring* resultJson) {
    struct Reply {
        bool done = false;
        HRESULT error = E_PENDING;
        std::wstring json;
    };
    auto reply = std::make_shared<Reply>();
    HRESULT hr = page->CallDevToolsProtocolMethod(method, params.c_str(),
                                                  [reply](HRESULT error, const wchar_t* json) {
                                                      reply->done = true;
                                                      reply->error = error;
                                                      reply->json = json ? json : L"";
                                                      return S_OK;
                                                  });
    if (FAILED(hr)) return hr;
    if (!WaitFor([&] { return reply->done; }, kCallTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (resultJson) *resultJson = reply->json;
    return reply->error;
}

HRESULT View::Evaluate(const std::wstring& script, std::wstring* resultJson) {
    if (!state_->page) return E_UNEXPECTED;
    struct Reply {
        bool done = false;
        HRESULT error = E_PENDING;
        std::wstring json;
    };
    auto reply = std::make_shared<Reply>();
    HRESULT hr =
        state_->page->ExecuteScript(script.c_str(), [reply](HRESULT error, const wchar_t* json) {
            reply->done = true;
            reply->error = error;
            reply->json = json ? json : L"null";
            return S_OK;
        });
    if (FAILED(hr)) return hr;
    if (!WaitFor([&] { return reply->done; }, kCallTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (resultJson) *resultJson = reply->json;
    return reply->error;
}

HRESULT View::Post(const std::wstring& script) {
    if (!state_->page) return E_UNEXPECTED;
    return state_->page->ExecuteScript(script.c_str(),
                                       [](HRESULT, const wchar_t*) { return S_OK; });
}

}  // namespace pmv
