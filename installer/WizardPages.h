// The wizard's two pages.
#pragma once

#include <windows.h>

// Page 1: which flavours to install (dialog 113 / 213).
INT_PTR CALLBACK ChoicePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Page 2: the copy steps with the progress bar, and Finish (dialog 103 / 203).
INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
