// The memory a browser takes from the system, for the benchmarks: the proportional set size
// (PSS) of a browser's whole process tree, read from Linux's /proc through Wine's Z: drive, and
// the browsers the layer recorded in $PMH_PID_DIR.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <vector>

namespace bench {

// The ids of the browsers recorded now in $PMH_PID_DIR (browser-ID.pid files, one per running
// browser of the layer); empty when the variable is not set.
std::set<DWORD> RecordedBrowsers();

// Makes sure $PMH_PID_DIR names a folder, making a scratch one when it is not set; false when
// no folder could be had.
bool EnsurePidFolder();

// The process and every process below it.
std::vector<DWORD> ProcessTree(DWORD root);

// PSS of the processes in kilobytes (smaps_rollup); a process that went away counts nothing.
long long PssKb(const std::vector<DWORD>& processes);

// The PSS of the trees of the browsers in megabytes once it has settled: read after each
// pause(), until two readings in a row agree within the tolerance, or the deadline passes
// (*settled then false). The browsers' processes are looked up afresh for every reading;
// *processes is how many the last reading found.
double SettledPssMb(const std::set<DWORD>& browsers, const std::function<void()>& pause,
                    bool* settled, int* processes, double toleranceMb = 1.0,
                    DWORD deadlineMs = 60000);

}  // namespace bench
