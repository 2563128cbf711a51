// The settings sheet: one property sheet of the editor's settings pages, modal to the host
// window that asked for it. Only one is shown at a time in the process.
#pragma once

#include <windows.h>

enum SheetStart { kSheetGeneral, kSheetVersion };

enum SheetResult {
    kSheetCancelled = 0,  // cancelled, or refused because a sheet is shown already
    kSheetAccepted = 1,
    kSheetRestartHost = 2,  // accepted; the host must restart for an engine change
};

// Shows the sheet owned by parent on its first page or on the version page. An accepted sheet
// saves the whole settings record; a cancelled one leaves the record as it was.
SheetResult ShowSettingsSheet(HWND parent, SheetStart start);

// Where the page of a dialog template sits in the sheet; -1 when the sheet has no such page.
int SheetPageIndex(int templateId);

