// Folders the test host and the tests make and clear.
#pragma once

#include <string>

// The folder that holds the running program, with a final backslash.
std::wstring ProgramFolder();

// A fresh, empty folder under the temp folder, with a final backslash.
std::wstring MakeTempFolder(const wchar_t* prefix);

// Deletes a folder with everything in it.
void RemoveFolderTree(const std::wstring& folder);
