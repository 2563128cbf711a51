// Synchronous waits for the layer's own work on the UI thread: the IE-engine view's document
// calls and the engine library's script and start waits. They dispatch only the messages this
// copy of the layer posted to its own hidden windows of the calling thread; every other message
// (the host's and the editor's WM_USER messages, input, timers) stays queued and is dispatched
// by the caller's own loop after the call returns, so nothing of the host runs inside a
// synchronous call and destroys what the call is using.
#pragma once

#include <windows.h>

#include <functional>

namespace pmb {

// The clock the waits read, in milliseconds: the system's tick count, unless the program exports
// `DWORD PmbWaitClock(void)` (test programs do, to decide when a wait runs out of time); the
// waits then read that instead. Looked up once.
DWORD WaitClockNow();

// Dispatches one message of the layer's own from this thread's queue; false when there is none.
bool DispatchLayerMessage();

// Waits until done() holds, dispatching only the layer's own messages. Before each look at the
// queue goOn(elapsed) is asked, elapsed being wait-clock time since the wait began; the wait
// gives up when it answers false. Looks at least every 20 ms. Returns done().
bool WaitForLayer(const std::function<bool()>& done,
                  const std::function<bool(DWORD elapsed)>& goOn);
// The same with a plain time limit.
bool WaitForLayer(const std::function<bool()>& done, DWORD timeoutMs);

}  // namespace pmb
