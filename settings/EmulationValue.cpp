/*
 * Opens the current user's FEATURE_BROWSER_EMULATION key with full access and stores the given
 * value under the host executable's name as a 4-byte REG_DWORD. It returns false if opening or
 * writing fails.
 */
#include "settings/EmulationValue.h"

#include "platform/ScopedWin.h"

bool WriteEmulationValue(DWORD value) {
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\"
                      L"FEATURE_BROWSER_EMULATION",
                      0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), L"Pellimor.exe", 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}
