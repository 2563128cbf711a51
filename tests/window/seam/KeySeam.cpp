// A way into the editor's key table for the window tests, built only into the test copy of the
// editor library: keys are assigned as the key-assignment page assigns them, and the sheet is
// accepted, without opening the sheet.
#include <windows.h>

#include "PmHtmlEditApi.h"
#include "process/ProcessState.h"
#include "process/Settings.h"

extern "C" {

// Sets table entry 0-20 to value and notes the settings as accepted; 0 for another entry.
int PMCALL SeamAssignKey(int entry, unsigned value) {
    if (entry < 0 || entry >= kKeyAssignCount) return 0;
    Settings().keyAssign[entry] = static_cast<uint16_t>(value);
    NoteSettingsAccepted();
    return 1;
}

}  // extern "C"
