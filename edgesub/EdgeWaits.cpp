// Waiting for the control and for scripts. Only the layer's own messages are dispatched, so user
// input and the client's messages stay queued until a wait ends.
#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "platform/Barrier.h"
#include "platform/browser/LayerWait.h"

namespace edgesub {

namespace {

constexpr DWORD kReadyTimeoutMs = 30000;
constexpr DWORD kScriptSliceMs = 500;
constexpr DWORD kScriptCursorMs = 1000;
// IDC_WAIT as a wide resource id (UNICODE is not defined, so IDC_WAIT is the narrow form).
const LPCWSTR kWaitCursor = MAKEINTRESOURCEW(32514);

}  // namespace

// Both waits dispatch only the layer's own messages (pmb::WaitForLayer): the client's messages
// stay queued until the table function returns, so none of them runs under it.
int CEdge::WaitWebViewReady() {
    // What the wait dispatches may reach the client, which may end this instance: the life
    // record says so, and nothing of the instance is touched after that.
    std::shared_ptr<EdgeLife> lifeRecord = life;
    if (!view) {
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, kWaitCursor));
        // A browser that never answers must not hold the thread for ever.
        const bool ready = pmb::WaitForLayer(
            [this, &lifeRecord] { return !lifeRecord->alive || view != nullptr; }, kReadyTimeoutMs);
        SetCursor(previous);
        if (!lifeRecord->alive) return 0;
        if (!ready) SetLastErrorCode(PM_EDGE_ERR_READY_TIMEOUT);
    }
    if (view && !resourceFilterInstalled) SetWebResourceHook();
    return view ? 1 : 0;
}

int CEdge::WaitScriptDone(DWORD patienceMs) {
    std::shared_ptr<EdgeLife> lifeRecord = life;
    waiting = 1;
    HCURSOR previous = nullptr;
    bool cursorShown = false;
    const bool finished = pmb::WaitForLayer(
        [this, &lifeRecord] {
            return !lifeRecord->alive || (pending_ ? pending_->done : scriptDone != 0);
        },
        [&](DWORD elapsed) {
            // After the first second the wait cursor shows, and the script gets one more slice.
            if (cursorShown) {
                return elapsed < kScriptCursorMs + kScriptSliceMs || elapsed < patienceMs;
            }
            if (elapsed >= kScriptCursorMs) {
                previous = SetCursor(LoadCursorW(nullptr, kWaitCursor));
                cursorShown = true;
            }
            return true;
        });
    if (cursorShown) SetCursor(previous);
    if (!lifeRecord->alive) return 0;
    waiting = 0;
    return finished ? 1 : 0;
}

std::shared_ptr<ScriptOutcome> CEdge::RunWaited(const wchar_t* script, bool waitWhenRefused,
                                                DWORD patienceMs) {
    auto outcome = std::make_shared<ScriptOutcome>();
    scriptResult = 0;
    scriptDone = 0;
    pending_ = outcome;
    HRESULT hr = view->ExecuteScript(script, [outcome](HRESULT error, const wchar_t* json) {
        // Only the outcome record is written: after a wait gave up it is all that is left.
        return barrier::RunHr("script completion", [&] {
            if (json) outcome->json = json;
            outcome->error = error;
            outcome->done = true;
            return S_OK;
        });
    });
    if (FAILED(hr) && !waitWhenRefused) {
        pending_.reset();
        return nullptr;
    }
    std::shared_ptr<EdgeLife> lifeRecord = life;
    WaitScriptDone(patienceMs);
    if (!lifeRecord->alive) return nullptr;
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
