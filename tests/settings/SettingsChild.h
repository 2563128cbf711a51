// What the settings tests share with the second process they start.
#pragma once

#include <windows.h>

#include <string>

#include "process/Settings.h"

// Prepares this process the way the entry does before it loads the settings: the system's code
// page flag, the editor library's resources (as data) and the registry functions bound from
// folder (the program's own folder when empty: no registry library there).
void PrepareSettingsProcess(const std::wstring& folder = L"");

// The record as one line: every field in hexadecimal, texts up to their zero, the font list up
// to its final empty name.
std::string RecordText(const EditorSettings& record);

// Removes the editor key with everything in it.
void DeleteEditorKey();

// The fixture folder with the registry library and a copy of the editor.
std::wstring RegistryLibraryFolder();

int RunLoadSettingsChild();
int RunEnterEditorChild(const wchar_t* editorFolder);
