// Message boxes for texts in extended Shift_JIS, and the error box that internal failures
// (memory, buffer guards) are reported with. None of them ends the program.
#pragma once

#include <windows.h>

// Shows text (extended Shift_JIS, converted through WIDETEXT) with MessageBoxW and no caption.
// The third argument is accepted for the callers' convenience and not used.
int TextMessageBox(HWND owner, const char* text, const char* ignored, UINT style);

// Formats and shows a system-modal error box owned by the active window.
// The format is written as a wide literal so that its Japanese text survives a UTF-8 source
// file; it is turned into extended Shift_JIS before formatting, so "%s" takes extended
// Shift_JIS (char*) arguments, exactly as in the narrow printf family.
void ShowDiagnostic(const wchar_t* format, ...);
