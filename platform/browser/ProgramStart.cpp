/*
 * Starts child processes in two ways, and follows Unix processes under Wine through /proc.
 * StartProgram is a plain CreateProcessW whose handles are kept or dropped depending on whether
 * the command names a Unix path. StartProgramInJob builds an attribute list that limits
 * inheritance to the given handles, creates the process suspended, puts it in one lazily made
 * kill-on-close job and only then resumes it. The /proc helpers read the status and stat files
 * through the Z: drive; the start time they give tells a process from a later one with the same
 * id. KillUnixProcess runs /bin/kill through StartProgram and then polls UnixProcessAlive.
 */
#include "platform/browser/ProgramStart.h"

#include <stdlib.h>
#include <string.h>

#include "platform/browser/BrowserProcess.h"

namespace pmb {

bool IsUnixCommand(const std::wstring& command) {
    // One leading quote is skipped, so both /usr/bin/x and "/usr/bin/x" count; an empty command is
    // never a Unix one.
    const size_t at = !command.empty() && command[0] == L'"' ? 1 : 0;
    return command.size() > at && command[at] == L'/' && RunningUnderWine();
}

bool StartProgram(std::wstring command, bool inheritHandles, STARTUPINFOW& startup,
                  ScopedKernelHandle* process, DWORD* error, DWORD creationFlags) {
    const bool unixProgram = IsUnixCommand(command);
    PROCESS_INFORMATION info{};
    // command is taken by value because CreateProcessW may write into the command-line buffer it
    // is given.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, inheritHandles, creationFlags,
                        nullptr, nullptr, &startup, &info)) {
        if (error) *error = GetLastError();
        return false;
    }
    // For a Unix program info's handles are neither read nor closed, so the caller's process
    // handle is emptied rather than set.
    if (unixProgram) {
        if (process) process->reset();
        return true;
    }
    CloseHandle(info.hThread);
    if (process)
        process->reset(info.hProcess);
    else
        CloseHandle(info.hProcess);
    return true;
}

namespace {

// The job of every browser this process starts. It is never closed: the system closes it when
// this process ends, and that ends the browsers in it.
HANDLE HostJob() {
    // A static local runs the lambda once, so every call shares one job; a failure is kept as
    // null, and every later call gets null too.
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr) return made;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                     sizeof(limits))) {
            CloseHandle(made);
            return HANDLE{nullptr};
        }
        return made;
    }();
    return job;
}

}  // namespace

bool StartProgramInJob(std::wstring command, const std::vector<HANDLE>& inherit,
                       STARTUPINFOW& startup, ScopedKernelHandle* process, DWORD* error) {
    const HANDLE job = HostJob();
    if (job == nullptr) {
        if (error) *error = GetLastError();
        return false;
    }
    SIZE_T size = 0;
    // This first call only reports the size needed for one attribute; its failure is expected and
    // ignored.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    // The list points at this array rather than copying it, so the array must outlive
    // CreateProcessW.
    std::vector<HANDLE> handles = inherit;
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        if (error) *error = GetLastError();
        return false;
    }
    const bool listed =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof(extended);
    extended.lpAttributeList = attributes;
    PROCESS_INFORMATION info{};
    // When the handle list could not be set, CreateProcessW is skipped and the error left by
    // UpdateProcThreadAttribute is the one reported.
    const BOOL created =
        listed && CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                                 nullptr, nullptr, &extended.StartupInfo, &info);
    // Read before DeleteProcThreadAttributeList, which could overwrite the last error.
    const DWORD createError = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!created) {
        if (error) *error = createError;
        return false;
    }
    // Both handles close on every return path; only the process handle is moved out, and only on
    // success.
    ScopedKernelHandle thread(info.hThread), started(info.hProcess);
    // A browser outside the job could outlive this process: it does not run at all then.
    if (!AssignProcessToJobObject(job, started.get())) {
        if (error) *error = GetLastError();
        // The process is still suspended, so it is ended before it runs any of its code.
        TerminateProcess(started.get(), 1);
        return false;
    }
    ResumeThread(thread.get());
    if (process) *process = std::move(started);
    return true;
}

namespace {

// The start of a file under /proc/<pid>/, zero-terminated; empty when it cannot be read.
std::string ReadProcFile(DWORD pid, const wchar_t* name) {
    if (pid == 0) return std::string();
    // Wine shows the Unix root as drive Z:, so pid 42 reads Z:\proc\42\status.
    const std::wstring path = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\" + name;
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::string();
    // One byte less than the buffer is read, leaving the zero from initialisation; longer files
    // are cut to 1023 bytes.
    char buffer[1024] = {};
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr)) return std::string();
    return std::string(buffer, read);
}

}  // namespace

bool UnixProcessAlive(DWORD pid) {
    const std::string status = ReadProcFile(pid, L"status");
    // A zombie's status has the line State:\tZ, and it counts as gone.
    if (status.empty() || status.find("State:\tZ") != std::string::npos) return false;
    const size_t tgid = status.find("\nTgid:\t");
    // A Tgid equal to pid means pid names a process, not a thread of another one; 7 is the length
    // of "\nTgid:\t".
    return tgid != std::string::npos && strtoul(status.c_str() + tgid + 7, nullptr, 10) == pid;
}

unsigned long long UnixProcessStartTime(DWORD pid) {
    if (!UnixProcessAlive(pid)) return 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields are
    // counted from the last ")"; the start time is the 22nd field.
    const std::string stat = ReadProcFile(pid, L"stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    const char* p = stat.c_str() + close + 1;
    // Field 3, the state, follows the ")"; each pass skips blanks and one field, so after 19
    // passes p is at the blank before field 22, which strtoull skips. A stat text that ends early
    // leaves p at its end, and the result is 0.
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    return strtoull(p, nullptr, 10);
}

bool UnixProcessIs(DWORD pid, unsigned long long startTime) {
    // A zero start time never matches, so a process whose start time was unknown is never taken
    // for a live one.
    return startTime != 0 && UnixProcessStartTime(pid) == startTime;
}

bool KillUnixProcess(DWORD pid, DWORD timeoutMs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // When kill cannot be started, the result only says whether the process happens to be gone
    // already.
    if (!StartProgram(L"/bin/kill -9 " + std::to_wstring(pid), false, startup, nullptr, nullptr))
        return !UnixProcessAlive(pid);
    const DWORD start = GetTickCount();
    while (UnixProcessAlive(pid) && GetTickCount() - start < timeoutMs) Sleep(10);
    return !UnixProcessAlive(pid);
}

}  // namespace pmb
