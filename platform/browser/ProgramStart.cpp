#include "platform/browser/ProgramStart.h"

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

}  // namespace pmb
