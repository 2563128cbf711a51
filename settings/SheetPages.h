// The dialog procedures of the settings sheet's pages. Each page takes the settings record to
// edit as its sheet page's lParam, fills its controls from it when it opens and writes them back
// on PSN_APPLY only.
#pragma once

#include <windows.h>

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FontListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EnginePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DebugPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
