/*
 * A process-wide millisecond clock: while a non-zero tick is held, EditorTicks returns it,
 * otherwise GetTickCount.
 */
#include "process/Clock.h"

#include <atomic>

namespace {

std::atomic<DWORD> g_heldTick{0};

}  // namespace

DWORD EditorTicks() {
    const DWORD held = g_heldTick.load(std::memory_order_relaxed);
    return held != 0 ? held : GetTickCount();
}

void HoldEditorTicks(DWORD tick) { g_heldTick.store(tick, std::memory_order_relaxed); }
