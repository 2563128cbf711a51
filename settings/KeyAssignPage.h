// The key-assignment page of the settings sheet: the user gives the assignable commands keys of
// their own. The page edits the process's table (Settings().keyAssign) as the user changes it;
// the sheet saves it when accepted and puts it back when cancelled.
#pragma once

#include <windows.h>
#include <prsht.h>

INT_PTR CALLBACK KeyAssignPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The page for a property sheet: dialog 135 of the interface language's resources, with help.
PROPSHEETPAGEW KeyAssignPageTemplate();
