// The wait clock of a test program. The browser layer's synchronous waits (the IE-engine view's
// document calls, the engine library's start and script waits) read the clock that the program
// exports as `PmbWaitClock` (platform/browser/LayerWait.h). A program that includes this header
// exports it once, in one of its files:
//
//     extern "C" __declspec(dllexport) DWORD PmbWaitClock() { return pmtest::WaitClock::Read(); }
//
// Without a ScopedWaitClock the clock is the tick count. With one, a test decides how time passes
// for the waits, so a time-out is checked by what the wait saw of its clock, never by the wall
// clock of a machine that other work shares.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace pmtest {

class WaitClock {
public:
    enum Mode : long { kReal, kTicking, kFrozen };

    // What the waits read. The waits run on the test's thread; other threads read only Reads().
    static DWORD Read() {
        Shared& s = Get();
        const DWORD now = GetTickCount();
        DWORD value = now;
        const long mode = s.mode.load();
        const long index = s.reads.load();
        if (mode == kTicking) value = s.base + s.step * static_cast<DWORD>(index);
        // Frozen until a safety net of real time has passed; then it runs again, so a wait that
        // nothing ends still ends.
        if (mode == kFrozen) value = now - s.base < kSafetyNetMs ? s.base : now;
        if (mode != kReal || s.counting.load()) {
            if (index == 0) s.first = value;
            s.last = value;
            s.reads.fetch_add(1);
        }
        return value;
    }

    static constexpr DWORD kSafetyNetMs = 120000;

    struct Shared {
        std::atomic<long> mode{kReal};
        std::atomic<bool> counting{false};
        std::atomic<long> reads{0};
        DWORD base = 0;
        DWORD step = 0;
        DWORD first = 0;
        DWORD last = 0;
    };
    static Shared& Get() {
        static Shared shared;
        return shared;
    }
};

// Sets how the wait clock runs while it lives, and records what the waits read meanwhile:
// kReal runs with the tick count (and counts the reads), kTicking makes each read `step` ms later
// than the one before (a wait runs out of time after a known number of looks, however slowly
// the machine runs them), kFrozen stands still (a wait ends only when what it waits for happens).
class ScopedWaitClock {
public:
    explicit ScopedWaitClock(WaitClock::Mode mode, DWORD step = 0) {
        WaitClock::Shared& s = WaitClock::Get();
        s.reads = 0;
        s.first = s.last = 0;
        s.step = step;
        s.base = GetTickCount();
        s.counting = true;
        s.mode = mode;
    }
    ~ScopedWaitClock() {
        WaitClock::Shared& s = WaitClock::Get();
        s.mode = WaitClock::kReal;
        s.counting = false;
    }
    ScopedWaitClock(const ScopedWaitClock&) = delete;
    ScopedWaitClock& operator=(const ScopedWaitClock&) = delete;

    // How often the waits looked at the clock since this scope began.
    long Reads() const { return WaitClock::Get().reads.load(); }
    // Clock time between the first and the last look.
    DWORD Elapsed() const { return WaitClock::Get().last - WaitClock::Get().first; }
};

// Posts message to window: at once, or (fromAnotherThread) from a thread of its own as soon as a
// wait of the layer has looked at clock, so that it arrives while that wait runs. Join the
// returned thread (not joinable when the message was posted at once).
inline std::thread PostDuringWait(const ScopedWaitClock& clock, bool fromAnotherThread, HWND window,
                                  UINT message) {
    if (!fromAnotherThread) {
        PostMessageW(window, message, 0, 0);
        return std::thread();
    }
    return std::thread([&clock, window, message] {
        const DWORD since = GetTickCount();
        while (clock.Reads() == 0 && GetTickCount() - since < 30000) Sleep(2);
        PostMessageW(window, message, 0, 0);
    });
}

}  // namespace pmtest
