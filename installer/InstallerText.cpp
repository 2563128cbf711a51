// The installer's texts, message boxes, trace lines and setting-file reads.
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "text/BoundedFormat.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

// One state object is shared by every installer file; it is built on the first call and lives
// until the process ends.
InstallerState& Installer() {
    static InstallerState state;
    return state;
}

const char* Caption() {
    const InstallerState& s = Installer();
    return s.english ? s.titleEnglish : s.title;
}

std::string Text(const wchar_t* wide) {
    size_t units = wcslen(wide);
    // The buffer allows four bytes per UTF-16 unit plus a terminator; it is then cut to the end
    // pointer WideToText returns, so no trailing zeros remain.
    std::string out(4 * units + 1, '\0');
    char* end = WideToText(out.data(), wide, static_cast<int>(units));
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

std::string Say(const wchar_t* japanese, const wchar_t* english) {
    return Text(Installer().english ? english : japanese);
}

std::string Format(const std::string& format, ...) {
    std::string out(4096, '\0');
    va_list args;
    va_start(args, format);
    BoundedVPrintf(out.data(), out.size(), format.c_str(), args);
    va_end(args);
    // The string is cut at the first zero, so its length is the formatted text's, not the
    // 4096-byte buffer's.
    out.resize(strlen(out.c_str()));
    return out;
}

int InstallerBox(HWND owner, const std::string& text, const char* caption, UINT style) {
    Trace("box " + text);
    // On NT both strings are turned into wide text and shown with MessageBoxW; otherwise the 8-bit
    // strings go to MessageBoxA unchanged.
    if (Installer().isNt) {
        WIDETEXT wideText(text.c_str());
        WIDETEXT wideCaption(caption);
        return MessageBoxW(owner, wideText, wideCaption, style);
    }
    return MessageBoxA(owner, text.c_str(), caption, style);
}

void Trace(const std::string& line) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // Without a standard output handle the line is dropped.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    // Written as UTF-8, one line at a time, for whoever reads it on Linux.
    WIDETEXT wide(line.c_str());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
    // The count from WideCharToMultiByte includes the terminating zero, and the newline takes its
    // place: "ab" gives 3 bytes, written as "ab\n".
    utf8.back() = '\n';
    DWORD written = 0;
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void ReadSetting(const char* key, char* out, int size) {
    // Read with room to spare, then cut to the field's size without splitting a character or an
    // escape: a value of exactly the field's size loses its last character, never its zero.
    constexpr DWORD kReadSize = 2048;
    std::unique_ptr<char[]> value(new (std::nothrow) char[kReadSize]());
    // When the buffer cannot be allocated, the field is left as an empty string.
    if (!value) {
        out[0] = 0;
        return;
    }
    const InstallerState& s = Installer();
    if (s.isNt) {
        WIDETEXT section("Install"), wideKey(key), file(s.settingFile);
        wchar_t wide[kReadSize];
        GetPrivateProfileStringW(section, wideKey, L"", wide, kReadSize, file);
        // On NT the value is read in wide form and turned into the 8-bit form; elsewhere it comes
        // through the bridge's GetPrivateProfileString.
        WideToTextBounded(value.get(), wide, kReadSize);
    } else {
        InstBridge().GetPrivateProfileString("Install", key, "", value.get(), kReadSize,
                                             s.settingFile);
    }
    CopyTextBounded(out, value.get(), size);
}

bool PathExists(const std::string& path) {
    WIDETEXT wide(path.c_str());
    return GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    WIDETEXT wide(path.c_str());
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only the low 32 bits of the size are reported, and *low is left untouched when false is
// returned.
bool FileSize(const std::string& path, DWORD* low) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    WIDETEXT wide(path.c_str());
    if (!GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    *low = data.nFileSizeLow;
    return true;
}

namespace {
std::string FolderWithBackslash(const wchar_t* wide) {
    std::string folder = Text(wide);
    // A backslash is added unless one already ends the path: "C:\Windows" becomes "C:\Windows\", a
    // root "C:\" stays as it is, and an empty result, from a failed call leaving the zeroed
    // buffer, becomes "\".
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}
}  // namespace

std::string WindowsFolder() {
    wchar_t wide[MAX_PATH] = {};
    GetWindowsDirectoryW(wide, MAX_PATH);
    return FolderWithBackslash(wide);
}

std::string SystemFolder() {
    wchar_t wide[MAX_PATH] = {};
    GetSystemDirectoryW(wide, MAX_PATH);
    return FolderWithBackslash(wide);
}
