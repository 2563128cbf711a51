/*
 * Starts a program with its standard output on a pipe, reads that pipe until it closes, then waits
 * for the exit and records the exit code. The command line is built by quoting the program and
 * each argument, and Values splits the captured text into name/value pairs.
 */
#include "support/ChildProcess.h"
#include "support/OutputLines.h"

#include <windows.h>

#include <stdio.h>

#include "platform/ScopedWin.h"

// Each line is split at its first space, lines without a space are skipped, and a repeated name
// keeps its last value: "size 12 KB" gives size → "12 KB".
std::map<std::string, std::string> ChildResult::Values() const {
    std::map<std::string, std::string> values;
    for (const std::string& line : OutputLines(output)) {
        size_t space = line.find(' ');
        if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
    }
    return values;
}

namespace {

// Quotes one argument so that the child's command-line parser gives it back unchanged:
// backslashes count only in front of a quote, where each must be doubled.
std::wstring QuoteArgument(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // For a\"b the one backslash before the quote becomes three, followed by the quote itself.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled so the closing quote stays a quote.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

ChildResult RunChild(const std::wstring& program, const std::vector<std::wstring>& args,
                     unsigned timeoutMs) {
    ChildResult result;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    ScopedKernelHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), &sa, 0)) return result;
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = QuoteArgument(program);
    for (const std::wstring& a : args) commandLine += L" " + QuoteArgument(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd.get();
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &si, &pi)) {
        return result;
    }
    ScopedKernelHandle process(pi.hProcess), thread(pi.hThread);
    // Without closing this copy of the write end, ReadFile would never see the pipe end and the
    // loop would not finish.
    writeEnd.reset();

    char chunk[4096];
    DWORD got = 0;
    // The time-out starts only after the pipe closes.
    while (ReadFile(readEnd.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
        result.output.append(chunk, got);
    }
    // On time-out the child is killed and exitCode stays -1.
    if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        return result;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.exitCode = static_cast<int>(code);
    return result;
}
