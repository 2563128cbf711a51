// Finding a host flavour through its uninstall registration and the
// version check of its Pellimor.exe.
#include <windows.h>

#include <string.h>

#include <vector>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

// Read under HKEY_LOCAL_MACHINE in the view of the flavour being looked for.
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pellimor";
// In bytes, the terminating zero included.
constexpr int kUninstallStringSize = 260;

REGSAM ViewOf(Flavour flavour) {
    return flavour == kFlavour64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

// "UninstallString" bounded to 260 bytes with its zero, whether or not the stored value has
// one: the read leaves room for a zero and ends the text where the data ends.
std::string ReadUninstallString(Flavour flavour) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | ViewOf(flavour), &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    char value[kUninstallStringSize] = {};
    DWORD type = 0;
    // On NT the value is read wide, up to 1024 units, converted to the 8-bit form and then bounded
    // to 260 bytes.
    if (Installer().isNt) {
        constexpr DWORD kUnits = 1024;
        std::vector<wchar_t> wide(kUnits + 1, 0);
        DWORD bytes = kUnits * sizeof(wchar_t);
        if (RegQueryValueExW(key, L"UninstallString", nullptr, &type,
                             reinterpret_cast<BYTE*>(wide.data()), &bytes) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // bytes holds the stored length; the vector's extra element keeps this index in range
            // even when all 1024 units are filled.
            wide[bytes / sizeof(wchar_t)] = 0;
            // Four bytes per unit, the most an escaped character takes in the 8-bit form.
            std::vector<char> text(4 * (kUnits + 1), 0);
            WideToTextBounded(text.data(), wide.data(), static_cast<int>(text.size()));
            CopyTextBounded(value, text.data(), sizeof value);
        }
    } else {
        // One byte beyond the read limit, so the zero fits after 260 bytes of data.
        char raw[kUninstallStringSize + 1] = {};
        DWORD bytes = kUninstallStringSize;
        if (RegQueryValueExA(key, "UninstallString", nullptr, &type,
                             reinterpret_cast<BYTE*>(raw), &bytes) == ERROR_SUCCESS) {
            raw[bytes < kUninstallStringSize ? bytes : kUninstallStringSize] = 0;
            CopyTextBounded(value, raw, sizeof value);
        }
    }
    RegCloseKey(key);
    return value;
}

}  // namespace

bool FindHost(Flavour flavour) {
    InstallerState& s = Installer();
    s.hostFolder[flavour][0] = 0;
    std::string command = ReadUninstallString(flavour);
    if (command.empty()) return false;
    if (command[0] == '"') command.erase(0, 1);
    const char* slash = FindLastBackslash(command.c_str());
    if (!slash) return false;
    std::string folder = command.substr(0, static_cast<size_t>(slash - command.c_str()) + 1);
    WIN32_FIND_DATAW found;
    WIDETEXT pattern((folder + "*.exe").c_str());
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    CopyTextBounded(s.hostFolder[flavour], folder.c_str(), sizeof s.hostFolder[flavour]);
    return true;
}

// Packs the version as major*100 + minor*10 + build, e.g. 5.5.0 gives 550; 0 when the executable
// or its version resource cannot be read.
unsigned ReadHostVersion(const char* hostFolder) {
    WIDETEXT path((std::string(hostFolder) + "Pellimor.exe").c_str());
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return 0;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
        return 0;
    return HIWORD(info->dwFileVersionMS) * 100 + LOWORD(info->dwFileVersionMS) * 10 +
           HIWORD(info->dwFileVersionLS);
}

bool CheckHostVersion(Flavour flavour) {
    InstallerState& s = Installer();
    unsigned version = ReadHostVersion(s.hostFolder[flavour]);
    Trace(Format("version%s %u", flavour == kFlavour64 ? "64" : "32", version));
    // 550 is the lowest accepted value.
    if (version >= 550) return true;
    // versionFailed records the refusal; the box has no owner and is made system-modal and brought
    // to the foreground.
    s.versionFailed = true;
    std::string message =
        Say(L"Orvaneメールのバージョンが古いので、HTMLメール編集アドイン for "
            L"Orvaneメールをインストールしても使えません。Orvaneメールの最新版をインストールしてから"
            L"やり直してください。\n\n対象ファイル = ",
            L"The installed OrvaneMail version is too old. Please Install newest version of "
            L"OrvaneMail and retry.\n\nTarget file = ") +
        s.hostFolder[flavour] + "Pellimor.exe";
    InstallerBox(nullptr, message, Caption(), MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
    return false;
}
