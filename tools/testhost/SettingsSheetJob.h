// The test host's settings-sheet run: the host opens the editor's settings sheet (slot 18), and
// a user turns to every page, takes a picture of each, changes the number of lines of
// multi-line header fields on the general page and presses OK. Prints "name value" lines: the
// pages' captions and pictures, the slot's result and the value read back from the registry.
#pragma once

#include <windows.h>

#include <string>

#include "PmHtmlEditApi.h"

struct SettingsSheetOptions {
    std::wstring shotPrefix;  // pictures are written as PREFIX-N.png, N the page index
    int lines = 7;            // the number of lines typed on the general page
};

// 0 on success, else a non-zero code with a "settings_error" line.
int RunSettingsSheet(const PmEditorFunctionTable* table, HWND hostWindow,
                     const SettingsSheetOptions& options);
