// The test printer's output as the test host sees it: the folder where each printed job lands
// as job-<id>.pdf (PMH_PRINT_OUT, a Unix folder, through Wine's Z: drive), and the jobs there.
#pragma once

#include <set>
#include <string>

// The folder with a trailing backslash; empty when there is no test printer.
std::wstring PrintedFolder();
// The names of the jobs in the folder now.
std::set<std::wstring> PrintedJobs(const std::wstring& folder);
// The Unix path of a job, for the lines a test reads.
std::string PrintedJobUnixPath(const std::wstring& job);
