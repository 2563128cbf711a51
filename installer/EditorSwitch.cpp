// Switching the editor on and, for the uninstall, off: value
// "HtmlEditor" of "Software\Kelvaro\Pellimor\Config" under the user registry root, in the
// flavour's registry view.
#include <windows.h>

#include "installer/Installer.h"
#include "installer/InstallerBridge.h"

namespace {

constexpr char kConfigKey[] = "Software\\Kelvaro\\Pellimor\\Config";

// Full access in the flavour's registry view under the chosen user root; nullptr when the key is
// missing or cannot be opened.
HKEY OpenConfig(Flavour flavour) {
    HKEY key = nullptr;
    REGSAM view = flavour == kFlavour64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    if (RegOpenKeyExA(Installer().userRoot, kConfigKey, 0, KEY_ALL_ACCESS | view, &key) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

// Counts as read only when the value is a REG_DWORD of exactly four bytes.
bool ReadSwitch(HKEY key, DWORD* value) {
    DWORD type = 0, size = sizeof *value;
    return InstBridge().RegQueryValueEx(key, "HtmlEditor", nullptr, &type,
                                        reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof *value;
}

void WriteSwitch(HKEY key, DWORD value) {
    InstBridge().RegSetValueEx(key, "HtmlEditor", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), sizeof value);
}

const char* Name(Flavour flavour) { return flavour == kFlavour64 ? "64" : "32"; }

}  // namespace

// Forces the switch to 1; showHelp is set when the key is missing, in which case nothing is
// written, or when the value was absent, not a DWORD or not 1.
void SwitchEditorOn(Flavour flavour) {
    InstallerState& s = Installer();
    HKEY key = OpenConfig(flavour);
    if (!key) {
        s.showHelp = true;
        Trace(Format("config%s missing", Name(flavour)));
        return;
    }
    DWORD value = 0;
    if (!ReadSwitch(key, &value) || value != 1) s.showHelp = true;
    WriteSwitch(key, 1);
    RegCloseKey(key);
    Trace(Format("editor-on%s", Name(flavour)));
}

// Writes 0 only when the switch read as nonzero and returns whether it was on; false as well when
// the key did not open.
bool SwitchEditorOff(Flavour flavour) {
    HKEY key = OpenConfig(flavour);
    if (!key) return false;
    DWORD value = 0;
    bool wasOn = ReadSwitch(key, &value) && value != 0;
    if (wasOn) WriteSwitch(key, 0);
    RegCloseKey(key);
    Trace(Format("editor-off%s %d", Name(flavour), wasOn ? 1 : 0));
    return wasOn;
}
