/*
 * File and text helpers for the test host: the program's folder, uniquely named temp folders and
 * their recursive removal, whole-file reads and writes, and conversions between UTF-16 and code
 * page 932 text done by the editor's own conversion routines. Paths go through the wide Win32
 * calls. Text meant for the mail client is narrowed by Narrow932, which MailTextOfUtf8 uses after
 * it has made every line break CR LF.
 */
#include "testhost/HostFiles.h"

#include <windows.h>

#include <stdio.h>

#include "text/ExtSjis.h"

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    // Keeps the last backslash. With no backslash, npos + 1 wraps to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring MakeTempFolder(const wchar_t* prefix) {
    // Combined with the process id and tick count, the counter keeps two folders made in the same
    // tick apart, for example prefix-1234-56789-1 and prefix-1234-56789-2.
    static unsigned counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[MAX_PATH];
    swprintf(name, MAX_PATH, L"%ls%ls-%lu-%lu-%u\\", temp, prefix, GetCurrentProcessId(),
             GetTickCount(), ++counter);
    CreateDirectoryW(name, nullptr);
    return name;
}

void RemoveFolderTree(const std::wstring& folder) {
    std::wstring base = folder;
    // The trailing backslash lets base + name form each child's path.
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Skipping the dot entries keeps the recursion from going into the folder itself or
            // its parent.
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Subfolders are emptied depth-first, because RemoveDirectoryW removes only empty
                // folders.
                RemoveFolderTree(base + name);
            } else {
                DeleteFileW((base + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(base.c_str());
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // The buffer is sized from the file size and then cut to the byte count actually read, so a
    // short read gives a shorter string, not trailing zeros.
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The host's texts are in the editor's code page 932 forms: converted by the editor's own
// text library, so the test host and the editor can never disagree on a character.
std::string Narrow932(const std::wstring& wide) {
    // Allows four output bytes per UTF-16 unit. The end pointer WideToText returns trims the
    // string to what was written.
    std::string out(wide.size() * 4, '\0');
    const char* end = WideToText(out.data(), wide.data(), static_cast<int>(wide.size()));
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

std::wstring Wide932(const std::string& text) {
    // Sized one wide unit per input byte, then trimmed to the end pointer TextToWide returns.
    std::wstring out(text.size(), L'\0');
    const wchar_t* end = TextToWide(out.data(), text.data(), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// UTF-8 sample text to the mail client's code page 932, line breaks as CR LF.
std::string MailTextOfUtf8(const std::string& utf8) {
    // The first call only measures; the second converts into a buffer of that length.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    std::wstring crlf;
    for (wchar_t c : wide) {
        // CRs are dropped and one is put before every LF, so both "a\r\nb" and "a\nb" become
        // "a\r\nb".
        if (c == L'\r') continue;
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    return Narrow932(crlf);
}
