/*
 * Finds the test printer's output folder from the PMH_PRINT_OUT Unix path through the Z: drive,
 * lists its job-*.pdf files, and turns a job name back into a Unix path.
 */
#include "testhost/PrintedJobs.h"

#include <windows.h>

std::wstring PrintedFolder() {
    wchar_t unix[MAX_PATH] = {};
    // An unset variable gives an empty path, which callers treat as no test printer.
    if (!GetEnvironmentVariableW(L"PMH_PRINT_OUT", unix, MAX_PATH)) return {};
    std::wstring path = L"Z:";
    // For example, "/tmp/out" becomes "Z:\tmp\out\".
    for (const wchar_t* p = unix; *p; ++p) path += *p == L'/' ? L'\\' : *p;
    return path + L"\\";
}

std::set<std::wstring> PrintedJobs(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"job-*.pdf").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::string PrintedJobUnixPath(const std::wstring& job) {
    char unix[MAX_PATH] = {};
    GetEnvironmentVariableA("PMH_PRINT_OUT", unix, MAX_PATH);
    std::string path = unix;
    path += '/';
    for (wchar_t c : job) path += static_cast<char>(c);  // job-<id>.pdf: ASCII
    return path;
}
