// Runs another Windows program of the build and collects what it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ChildResult {
    int exitCode = -1;
    std::string output;  // standard output as bytes
    // "name value" lines of the output, by name (value is the rest of the line).
    std::map<std::string, std::string> Values() const;
};

// Runs `program` (a path) with arguments, waits up to timeoutMs, and returns its output.
ChildResult RunChild(const std::wstring& program, const std::vector<std::wstring>& args,
                     unsigned timeoutMs = 60000);

// A fresh, empty folder under the temp folder, with a final backslash.
std::wstring MakeTempFolder(const wchar_t* prefix);

// Deletes the files of a folder made by MakeTempFolder, then the folder.
void RemoveTempFolder(const std::wstring& folder);

// The folder of the running test program, with a final backslash.
std::wstring TestProgramFolder();
