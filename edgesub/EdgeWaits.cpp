// Waiting for the control and for scripts. Only the layer's message range is pumped, so user
// input stays queued until a wait ends.
#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"

namespace edgesub {

namespace {

constexpr DWORD kReadyTimeoutMs = 30000;
constexpr DWORD kScriptSliceMs = 500;
constexpr DWORD kScriptCursorMs = 1000;
// The script wait looks at the queue at least this often: a completion posted while the thread
// was between its look and its sleep must not cost a whole slice.
constexpr DWORD kPollMs = 20;
constexpr DWORD kQueueBits = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
// IDC_WAIT as a wide resource id (UNICODE is not defined, so IDC_WAIT is the narrow form).
const LPCWSTR kWaitCursor = MAKEINTRESOURCEW(32514);

bool DispatchOneLayerMessage() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage, PM_REMOVE))
        return false;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

}  // namespace

int CEdge::WaitWebViewReady() {
    if (!view) {
        DWORD start = GetTickCount();
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, kWaitCursor));
        // Waits for the next message of the range, but never past the time limit: a browser that
        // never answers must not hold the thread for ever.
        for (;;) {
            DWORD elapsed = GetTickCount() - start;
            if (elapsed >= kReadyTimeoutMs) {
                SetLastErrorCode(PM_EDGE_ERR_READY_TIMEOUT);
                break;
            }
            if (!DispatchOneLayerMessage())
                MsgWaitForMultipleObjectsEx(0, nullptr, kReadyTimeoutMs - elapsed, kQueueBits, 0);
            if (view) break;
        }
        SetCursor(previous);
    }
    if (view && !resourceFilterInstalled) SetWebResourceHook();
    return view ? 1 : 0;
}

int CEdge::WaitScriptDone() {
    waiting = 1;
    DWORD start = GetTickCount();
    HCURSOR previous = nullptr;
    bool cursorShown = false;
    int result = 0;
    for (;;) {
        if (pending_ ? pending_->done : scriptDone) {
            result = 1;
            break;
        }
        // A message already queued is taken at once: the wait below only wakes for new ones.
        if (!DispatchOneLayerMessage()) {
            MsgWaitForMultipleObjectsEx(0, nullptr, kPollMs, kQueueBits, 0);
            DispatchOneLayerMessage();
        }
        if (pending_ ? pending_->done : scriptDone) {
            result = 1;
            break;
        }
        // After the first second the wait cursor shows, and the script gets one more slice.
        DWORD elapsed = GetTickCount() - start;
        if (cursorShown && elapsed >= kScriptCursorMs + kScriptSliceMs) break;
        if (!cursorShown && elapsed >= kScriptCursorMs) {
            previous = SetCursor(LoadCursorW(nullptr, kWaitCursor));
            cursorShown = true;
        }
    }
    if (cursorShown) SetCursor(previous);
    waiting = 0;
    return result;
}

std::shared_ptr<ScriptOutcome> CEdge::RunWaited(const wchar_t* script, bool waitWhenRefused) {
    auto outcome = std::make_shared<ScriptOutcome>();
    scriptResult = 0;
    scriptDone = 0;
    pending_ = outcome;
    HRESULT hr = view->ExecuteScript(script, [outcome](HRESULT error, const wchar_t* json) {
        // Only the outcome record is written: after a wait gave up it is all that is left.
        outcome->error = error;
        if (json) outcome->json = json;
        outcome->done = true;
        return S_OK;
    });
    if (FAILED(hr) && !waitWhenRefused) {
        pending_.reset();
        return nullptr;
    }
    WaitScriptDone();
    pending_.reset();
    scriptDone = outcome->done ? 1 : 0;
    if (FAILED(hr)) return nullptr;
    return outcome;
}

bool CEdge::RunScript(const wchar_t* script) {
    return view && SUCCEEDED(view->ExecuteScript(script, nullptr));
}

bool CEdge::RunBusy(const wchar_t* script) {
    std::shared_ptr<EdgeLife> lifeRecord = life;
    lifeRecord->busy = 1;
    HRESULT hr = view->ExecuteScript(script, [lifeRecord](HRESULT, const wchar_t*) {
        lifeRecord->busy = 0;
        return S_OK;
    });
    // A refused script never completes; it must not leave the instance busy for good.
    if (FAILED(hr)) lifeRecord->busy = 0;
    return SUCCEEDED(hr);
}

}  // namespace edgesub
