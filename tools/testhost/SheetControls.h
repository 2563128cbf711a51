// Works a property sheet of this process from another thread the way a user would: finds it,
// turns to a page, clicks, types and chooses in its controls, presses its buttons. Every call
// waits for the sheet's thread with a time limit, so a stuck sheet cannot stop the caller.
#pragma once

#include <windows.h>

#include <string>

namespace sheet {

// The id of a property sheet's tab control, which tells a sheet from other dialogs.
constexpr int kTabControlId = 0x3020;

// A shown property sheet of this process, or null when none appears within timeoutMs.
HWND FindSheet(DWORD timeoutMs);
// Turns to page index and returns its window (null when the sheet refused).
HWND ShowPage(HWND sheet, int index);
// The page shown now and its index.
HWND CurrentPage(HWND sheet);
int CurrentIndex(HWND sheet);

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Click(HWND page, int id);
bool Checked(HWND page, int id);
void SetText(HWND page, int id, const std::wstring& text);
std::wstring Text(HWND window);
std::wstring Text(HWND page, int id);
// Chooses item of a combo box as a user would (the selection and its notification).
void Choose(HWND page, int id, int item);
// The text of a combo box's chosen item.
std::wstring Chosen(HWND page, int id);

// Presses a button of the sheet (IDOK, IDCANCEL) without waiting for what it does.
void Press(HWND sheet, int button);

}  // namespace sheet
