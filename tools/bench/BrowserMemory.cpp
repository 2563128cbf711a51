/*
 * Measures the memory of browser processes on a Linux host by reading /proc through the Z: drive.
 * RecordedBrowsers gives the browser ids from the id files in the $PMH_PID_DIR folder, ProcessTree
 * grows each id into its descendants by reading every process's parent, and PssKb sums their Pss
 * lines. SettledPssMb repeats that whole chain after each pause until two totals agree, so
 * processes that start or end between readings are counted as they are at each reading.
 */
#include "BrowserMemory.h"

#include <shlobj.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <map>
#include <string>

namespace bench {

namespace {

// A small file's text; files of /proc report no size, so it is read to its end.
std::string ReadText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

std::wstring PidFolder() {
    wchar_t dir[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"PMH_PID_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring folder = dir;
    // A Unix path reaches Windows programs through the Z: drive.
    if (folder[0] == L'/') {
        folder = L"Z:" + folder;
        for (wchar_t& c : folder)
            if (c == L'/') c = L'\\';
    }
    return folder;
}

// The parent of a process, from /proc/ID/stat (the field after the state, behind the name in
// parentheses, which may itself hold blanks and parentheses).
DWORD ParentOf(DWORD pid) {
    const std::string stat = ReadText(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\stat");
    // The last ')' ends the name; in "123 (a b) S 45 ..." the state sits two characters after it
    // and the parent id starts at close + 4, giving 45; a missing or short file gives 0.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) return 0;
    return static_cast<DWORD>(strtoul(stat.c_str() + close + 4, nullptr, 10));
}

}  // namespace

bool EnsurePidFolder() {
    // A folder already named is kept as it is.
    if (!PidFolder().empty()) return true;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"pm-bench-pids-" + std::to_wstring(GetCurrentProcessId());
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // Set in this process's environment, where PidFolder and RecordedBrowsers read it.
    return SetEnvironmentVariableW(L"PMH_PID_DIR", folder.c_str()) != FALSE;
}

std::set<DWORD> RecordedBrowsers() {
    std::set<DWORD> ids;
    const std::wstring folder = PidFolder();
    if (folder.empty()) return ids;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\browser-*.pid").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return ids;
    do {
        const DWORD pid = static_cast<DWORD>(
            strtoul(ReadText(folder + L"\\" + found.cFileName).c_str(), nullptr, 10));
        // A file that reads as no number gives 0 and is skipped; the set drops an id seen twice.
        if (pid != 0) ids.insert(pid);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ids;
}

std::vector<DWORD> ProcessTree(DWORD root) {
    std::multimap<DWORD, DWORD> children;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only numeric entries of /proc are processes.
            if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
            const DWORD pid = static_cast<DWORD>(wcstoul(found.cFileName, nullptr, 10));
            // Keyed by parent; a process gone before its stat was read lands under parent 0.
            children.emplace(ParentOf(pid), pid);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::vector<DWORD> tree{root};
    // Breadth-first: the vector grows while being walked, so with 10's children 11 and 12 and 11's
    // child 13 the result is 10, 11, 12, 13.
    for (size_t i = 0; i < tree.size(); ++i) {
        const auto range = children.equal_range(tree[i]);
        for (auto it = range.first; it != range.second; ++it) tree.push_back(it->second);
    }
    return tree;
}

long long PssKb(const std::vector<DWORD>& processes) {
    long long total = 0;
    for (DWORD pid : processes) {
        const std::string rollup =
            ReadText(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\smaps_rollup");
        // The leading newline and the colon match only the Pss line itself, not SwapPss: or
        // Pss_Anon:; strtoll skips the blanks after the five matched characters.
        const size_t at = rollup.find("\nPss:");
        if (at != std::string::npos) total += strtoll(rollup.c_str() + at + 5, nullptr, 10);
    }
    return total;
}

double SettledPssMb(const std::set<DWORD>& browsers, const std::function<void()>& pause,
                    bool* settled, int* processes, double toleranceMb, DWORD deadlineMs) {
    const auto read = [&] {
        long long kb = 0;
        *processes = 0;
        for (DWORD browser : browsers) {
            const std::vector<DWORD> tree = ProcessTree(browser);
            *processes += static_cast<int>(tree.size());
            kb += PssKb(tree);
        }
        return kb / 1024.0;
    };
    const DWORD start = GetTickCount();
    // The first reading comes before any pause, so at least one pause always passes.
    double previous = read();
    for (;;) {
        pause();
        const double now = read();
        // With the tolerance of 1.0, readings 310.4, 312.0 and 312.6 settle at 312.6 on the third,
        // as 312.6 - 312.0 = 0.6.
        if (std::fabs(now - previous) <= toleranceMb) {
            *settled = true;
            return now;
        }
        previous = now;
        // The deadline is looked at only after a reading that did not settle, so the last pause
        // and reading may run past it.
        if (GetTickCount() - start >= deadlineMs) {
            *settled = false;
            return now;
        }
    }
}

}  // namespace bench
