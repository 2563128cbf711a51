// The installed browser's version: from its version resource on Windows, or from what it
// prints for --version when it is a Unix program.
#include <windows.h>

#include <cwctype>

#include "platform/ScopedWin.h"
#include "platform/browser/BrowserLayer.h"
#include "platform/browser/BrowserProcess.h"
#include "platform/browser/ProgramStart.h"

namespace pmb {

namespace {

// Both ways of reading printed output stop after this many milliseconds, measured with
// GetTickCount. The unsigned subtraction stays right when the tick count wraps.
constexpr DWORD kVersionTimeoutMs = 20000;

// The first "digits.digits..." run of the text.
std::wstring FirstVersionNumber(const std::wstring& text) {
    // A run may start only at a digit with no letter, digit or dot before it. So "x86 build 3.1"
    // skips "86" and yields "3.1".
    for (size_t i = 0; i < text.size(); ++i) {
        if (!iswdigit(text[i]) || (i > 0 && (iswalnum(text[i - 1]) || text[i - 1] == L'.')))
            continue;
        size_t end = i;
        int dots = 0;
        while (end < text.size() && (iswdigit(text[end]) || text[end] == L'.')) {
            if (text[end] == L'.') ++dots;
            ++end;
        }
        while (end > i && text[end - 1] == L'.') --end, --dots;
        // At least one dot is required, so a bare number such as the 64 in "64-bit" is never
        // taken.
        if (dots >= 1) return text.substr(i, end - i);
    }
    // An empty result means no dotted number at all, and callers treat it as no version.
    return {};
}

std::wstring PrintedVersion(const std::wstring& executable) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // Both pipe ends start inheritable, so the child can receive the write end as its standard
    // output.
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    ScopedKernelHandle reader(readEnd), writer(writeEnd);
    // Only the write end should reach the child, so the read end stays with this process alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    // Standard error and input are this process's own, so only standard output is captured.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command = L"\"" + executable + L"\" --version";
    ScopedKernelHandle process;
    if (!StartProgram(command, true, startup, &process, nullptr)) return {};
    // Dropping our copy of the write end lets ReadFile report end of file once the child exits.
    // Without it, ReadFile would block after the child is gone.
    writer.reset();
    std::string output;
    char buffer[512];
    DWORD read = 0;
    const DWORD start = GetTickCount();
    // Reading stops at end of file, a failed read, 64 KiB of output, or the timeout. The timeout
    // is checked only between blocking reads.
    while (output.size() < 65536 && GetTickCount() - start < kVersionTimeoutMs &&
           ReadFile(reader.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        output.append(buffer, read);
    return FirstVersionNumber(FromUtf8(output));
}

std::wstring ResourceVersion(const std::wstring& executable) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), &ignored);
    if (size == 0) return {};
    std::string data(size, '\0');
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(executable.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr)
        return {};
    // Example: dwFileVersionMS 0x00780000 and dwFileVersionLS 0x17D30047 give "120.0.6099.71".
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info->dwFileVersionLS));
}

// Wine gives a Unix program the terminal's streams, not our pipe: the shell writes the output
// into a file we can read.
std::wstring UnixPrintedVersion(const std::wstring& executable) {
    // GetTempFileNameW with 0 creates the empty file that the shell overwrites. It is deleted at
    // the end whether or not a version was read.
    wchar_t temp[MAX_PATH], file[MAX_PATH];
    if (GetTempPathW(MAX_PATH, temp) == 0 || GetTempFileNameW(temp, L"pmb", 0, file) == 0)
        return {};
    // The output goes into the temp file, named by its Unix path, and standard error is discarded.
    std::wstring command =
        L"/bin/sh -c \"'" + executable + L"' --version > '" + UnixPathOf(file) + L"' 2>/dev/null\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring version;
    if (StartProgram(command, false, startup, nullptr, nullptr)) {
        // No handle tells when a Unix program ends: the file is read until it holds a version.
        const DWORD start = GetTickCount();
        while (version.empty() && GetTickCount() - start < kVersionTimeoutMs) {
            // The file is reopened on each pass with shared read and write access, so it can be
            // read while the shell is still writing it.
            ScopedKernelHandle output(CreateFileW(file, GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
            char buffer[1024];
            DWORD read = 0;
            // Only the first 1024 bytes count. Text without a dotted number keeps polling, but one
            // cut mid-number, such as "120.0", is accepted as it stands.
            if (output && ReadFile(output.get(), buffer, sizeof(buffer), &read, nullptr))
                version = FirstVersionNumber(FromUtf8(std::string(buffer, read)));
            if (version.empty()) Sleep(20);
        }
    }
    DeleteFileW(file);
    return version;
}

}  // namespace

HRESULT GetAvailableBrowserVersionString(const wchar_t* browserExecutable, std::wstring* version) {
    if (version == nullptr) return E_POINTER;
    const std::wstring executable = browserExecutable != nullptr && *browserExecutable != 0
                                        ? browserExecutable
                                        : BrowserExecutable();
    if (executable.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // A leading '/' marks a Unix program. Its existence is checked through the Windows path Wine
    // maps it to.
    const bool unixProgram = executable[0] == L'/';
    const std::wstring visible = unixProgram ? WindowsPathOfUnix(executable) : executable;
    if (GetFileAttributesW(visible.c_str()) == INVALID_FILE_ATTRIBUTES)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    *version = unixProgram && RunningUnderWine() ? UnixPrintedVersion(executable)
               : unixProgram                     ? PrintedVersion(executable)
                                                 : ResourceVersion(executable);
    // A Windows executable without a usable version resource is run with --version instead.
    if (version->empty() && !unixProgram) *version = PrintedVersion(executable);
    // ERROR_NOT_FOUND means the file exists but no version could be read, as distinct from a
    // missing file.
    return version->empty() ? HRESULT_FROM_WIN32(ERROR_NOT_FOUND) : S_OK;
}

}  // namespace pmb
