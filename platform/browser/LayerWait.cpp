#include "platform/browser/LayerWait.h"

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/Connection.h"

namespace pmb {

namespace {

// The class of the connections' hidden windows (Connection.cpp), where every reply, event and
// task of the layer arrives.
constexpr wchar_t kSinkClass[] = L"PmbProtocolSink";
constexpr DWORD kPollMs = 20;
constexpr DWORD kQueueBits = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

using ProgramClock = DWORD (*)();

ProgramClock LookUpProgramClock() {
    FARPROC found = GetProcAddress(GetModuleHandleW(nullptr), "PmbWaitClock");
    return reinterpret_cast<ProgramClock>(reinterpret_cast<void*>(found));
}

// A hidden window of this copy of the layer on this thread: the editor library and the engine
// library each carry a copy, and a wait of one must not run the other's events.
bool IsOwnSink(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return false;
    const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    return procedure == &Connection::WindowProc;
}

}  // namespace

DWORD WaitClockNow() {
    static const ProgramClock clock = LookUpProgramClock();
    return clock != nullptr ? clock() : GetTickCount();
}

bool DispatchLayerMessage() {
    HWND sink = nullptr;
    while ((sink = FindWindowExW(HWND_MESSAGE, sink, kSinkClass, nullptr)) != nullptr) {
        if (!IsOwnSink(sink)) continue;
        MSG msg;
        if (PeekMessageW(&msg, sink, kFirstLayerMessage, kLastLayerMessage, PM_REMOVE)) {
            DispatchMessageW(&msg);
            return true;
        }
    }
    return false;
}

bool WaitForLayer(const std::function<bool()>& done,
                  const std::function<bool(DWORD elapsed)>& goOn) {
    const DWORD start = WaitClockNow();
    for (;;) {
        if (done()) return true;
        if (!goOn(WaitClockNow() - start)) return done();
        // A message already queued is taken at once: the wait below only wakes for new ones.
        if (!DispatchLayerMessage()) {
            MsgWaitForMultipleObjectsEx(0, nullptr, kPollMs, kQueueBits, 0);
            DispatchLayerMessage();
        }
    }
}

bool WaitForLayer(const std::function<bool()>& done, DWORD timeoutMs) {
    return WaitForLayer(done, [timeoutMs](DWORD elapsed) { return elapsed < timeoutMs; });
}

}  // namespace pmb
