// A way into the editor's clock for the window tests, built only into the test copy of the
// editor library: time-dependent answers are checked at chosen ticks instead of by waiting.
#include <windows.h>

#include "PmHtmlEditApi.h"
#include "process/Clock.h"

extern "C" {

// Holds the editor's clock at tick; 0 lets it run again.
void PMCALL SeamHoldClock(DWORD tick) { HoldEditorTicks(tick); }

}  // extern "C"
