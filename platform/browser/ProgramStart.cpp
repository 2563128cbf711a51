#include "platform/browser/ProgramStart.h"

#include <string.h>

#include "platform/browser/BrowserProcess.h"

namespace pmb {

bool IsUnixCommand(const std::wstring& command) {
    const size_t at = !command.empty() && command[0] == L'"' ? 1 : 0;
    return command.size() > at && command[at] == L'/' && RunningUnderWine();
}

bool StartProgram(std::wstring command, bool inheritHandles, STARTUPINFOW& startup,
                  ScopedKernelHandle* process, DWORD* error) {
    const bool unixProgram = IsUnixCommand(command);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, inheritHandles, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
        if (error) *error = GetLastError();
        return false;
    }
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

bool UnixProcessAlive(DWORD pid) {
    const std::wstring path = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\status";
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    char buffer[512] = {};
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr) || read == 0)
        return false;
    return strstr(buffer, "State:\tZ") == nullptr;
}

bool KillUnixProcess(DWORD pid, DWORD timeoutMs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!StartProgram(L"/bin/kill -9 " + std::to_wstring(pid), false, startup, nullptr, nullptr))
        return !UnixProcessAlive(pid);
    const DWORD start = GetTickCount();
    while (UnixProcessAlive(pid) && GetTickCount() - start < timeoutMs) Sleep(10);
    return !UnixProcessAlive(pid);
}

}  // namespace pmb
