// The editor's millisecond clock. It runs with the system's tick count; a test copy of the
// library can hold it at a chosen tick, so that what depends on time can be checked without
// waiting for it.
#pragma once

#include <windows.h>

DWORD EditorTicks();
// Holds the clock at tick; 0 lets it run with the system again.
void HoldEditorTicks(DWORD tick);
