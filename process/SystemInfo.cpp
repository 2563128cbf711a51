/*
 * Reads facts about the running system and the editor's own module. It turns a GetVersion result
 * into version flags, tells a Japanese code page pair from any other, and resolves a DPI figure or
 * a window to a DPI. It reads the host's browser emulation value from the registry, trying the
 * current user before the local machine, and reads a module's file version. GetDpiForWindow is
 * looked up once and cached. The process's screen DPI is the fallback whenever no per-window
 * answer is available.
 */
#include "process/SystemInfo.h"

#include <vector>

#include "process/ProcessState.h"
#include "platform/ScopedWin.h"

WindowsVersionFlags WindowsVersionFromGetVersion(DWORD getVersionResult) {
    const unsigned major = getVersionResult & 0xFF;
    const unsigned minor = (getVersionResult >> 8) & 0xFF;
    // Major and minor are packed as one comparable number. For example, Windows 7 gives major 6
    // and minor 1, so v is 0x601: vista and windows7 are set, windows10 is not.
    const unsigned v = major * 256 + minor;
    return {v >= 0x600, v >= 0x601, v >= 0xA00};
}

int IsNonJapaneseSystem(UINT ansiCodePage, UINT oemCodePage) {
    // Only a pair that is 932 on both sides gives 0. ANSI 932 with OEM 437 gives 1.
    return (ansiCodePage == 932 && oemCodePage == 932) ? 0 : 1;
}

namespace {
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn LookUpGetDpiForWindow() {
    // The lambda runs once, on the first call. A null result is cached too, so a missing user32
    // module or a missing export is never looked up again.
    static const GetDpiForWindowFn fn = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32
                   ? reinterpret_cast<GetDpiForWindowFn>(GetProcAddress(user32, "GetDpiForWindow"))
                   : nullptr;
    }();
    return fn;
}
}  // namespace

int WindowDpi(uintptr_t dpiOrWindow) {
    // From 0 through 480 the value is a DPI figure. For example, 0 gives the screen DPI and 120
    // gives 120. From 481 up the value is treated as a window handle.
    if (dpiOrWindow <= 480) {
        return dpiOrWindow < 96 ? Process().screenDpi : static_cast<int>(dpiOrWindow);
    }
    if (GetDpiForWindowFn fn = LookUpGetDpiForWindow()) {
        return static_cast<int>(fn(reinterpret_cast<HWND>(dpiOrWindow)));
    }
    return Process().screenDpi;
}

// Returns 0 when the key cannot be opened, the query fails, or the value is not a 4-byte
// REG_DWORD. A stored 0 therefore looks the same as an absent value.
DWORD ReadEmulationValue(HKEY hive) {
    ScopedRegKey key;
    if (RegOpenKeyExW(hive,
                      L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\"
                      L"FEATURE_BROWSER_EMULATION",
                      0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key.get(), L"Pellimor.exe", nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return 0;
    }
    return value;
}

DWORD ReadEmulationValueWithFallback() {
    DWORD value = ReadEmulationValue(HKEY_CURRENT_USER);
    // A current-user value of 0 counts as absent, so the local machine's value is read instead.
    return value != 0 ? value : ReadEmulationValue(HKEY_LOCAL_MACHINE);
}

FileVersion ReadModuleFileVersion(HMODULE module) {
    FileVersion result{};
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut short. On any early return, valid stays false
    // from the value-initialized result.
    if (n == 0 || n >= MAX_PATH) return result;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return result;
    // The buffer never grows beyond 16384 bytes.
    if (size > 16384) size = 16384;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return result;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    // The root block "\\" yields the fixed file info. A block shorter than that structure is
    // refused.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) ||
        info == nullptr || infoSize < sizeof *info) {
        return result;
    }
    // The high word of the MS dword is the major version and its low word the minor. The LS dword
    // holds the third and fourth parts in the same way.
    result.major = HIWORD(info->dwFileVersionMS);
    result.minor = LOWORD(info->dwFileVersionMS);
    result.third = HIWORD(info->dwFileVersionLS);
    result.fourth = LOWORD(info->dwFileVersionLS);
    result.valid = true;
    return result;
}

int EditorVersionNumber() {
    FileVersion v = ReadModuleFileVersion(LibraryInstance());
    // Version 5.0.3 gives 500 + 0 + 3 = 503. The fourth part is not used.
    return v.valid ? v.major * 100 + v.minor * 10 + v.third : 0;
}
