// Writing the browser emulation value for the host's executable: the document mode the IE
// engine gives the host's process at its next start.
#pragma once

#include <windows.h>

// Sets the current user's value (REG_DWORD) when the user's FEATURE_BROWSER_EMULATION key
// exists; the key is never created. True when the value was written.
bool WriteEmulationValue(DWORD value);
