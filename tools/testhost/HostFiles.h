// Folders the test host and the tests make and clear.
#pragma once

#include <string>

// The folder that holds the running program, with a final backslash.
std::wstring ProgramFolder();

// A fresh, empty folder under the temp folder, with a final backslash.
std::wstring MakeTempFolder(const wchar_t* prefix);

// Deletes a folder with everything in it.
void RemoveFolderTree(const std::wstring& folder);

// A whole file's bytes (empty when it cannot be read) and writing them back.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Code page 932 text, as the mail client keeps names and paths, to and from UTF-16.
std::string Narrow932(const std::wstring& wide);
std::wstring Wide932(const std::string& text);
// UTF-8 sample text in the mail client's form (extended Shift_JIS), line breaks as CR LF.
std::string MailTextOfUtf8(const std::string& utf8);
