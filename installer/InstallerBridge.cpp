/*
 * Routes the installer's text-taking Windows calls through one table of function pointers, reached
 * by InstBridge(). The table starts as a copy of the ANSI targets; SwitchInstallerBridgeToWide
 * overwrites it with the wide targets, which take the same 8-bit text and convert it at the call.
 * Most wide entries come from the AnsiBridge tables, and four small adapters here fill the rest.
 * Callers go through InstBridge() each time, so a switch changes every later call, and
 * InstallerBridgeIsWide reports whether it happened.
 */
#include "installer/InstallerBridge.h"

#include <memory>
#include <new>

#include "process/AnsiBridge.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

INT_PTR WINAPI WideDialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                          HWND owner, DLGPROC procedure, LPARAM param) {
    // A dialog template holds its texts in UTF-16 in either form; only the call differs.
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate),
                                   owner, procedure, param);
}

// Both names are converted to UTF-16 before the wide lookup.
HWND WINAPI WideFindWindow(LPCSTR className, LPCSTR windowName) {
    WIDETEXT wideClass(className);
    WIDETEXT wideName(windowName);
    return FindWindowW(wideClass, wideName);
}

// Reads wide into a zeroed buffer, then converts back bounded to size bytes; the result is the
// converted length rather than the wide call's count, and allocation failure gives an empty buffer
// and 0.
DWORD WINAPI WideGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText,
                                         LPSTR buffer, DWORD size, LPCSTR file) {
    if (!buffer || size == 0) return 0;
    WIDETEXT wideSection(section), wideKey(key), wideDefault(defaultText ? defaultText : "");
    WIDETEXT wideFile(file);
    // The parentheses zero the buffer, and the extra unit leaves room beyond the size handed to
    // the wide call.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[size + 1]());
    if (!wide) {
        buffer[0] = 0;
        return 0;
    }
    GetPrivateProfileStringW(wideSection, wideKey, wideDefault, wide.get(), size, wideFile);
    return static_cast<DWORD>(WideToTextBounded(buffer, wide.get(), static_cast<int>(size)));
}

// Delegates to the wide SetWindowLong of the AnsiBridge tables.
LONG WINAPI WideSetWindowLongInst(HWND window, int index, LONG value) {
    return AnsiBridgeWideTargets().SetWindowLong(window, index, value);
}

const InstallerBridgeTable& AnsiTargets() {
    // Initialised by position, so this order must match InstallerBridgeTable's fields, as must the
    // wide table's.
    static const InstallerBridgeTable table = {
        AnsiBridgeAnsiTargets().SetWindowText,
        AnsiBridgeAnsiTargets().GetWindowText,
        AnsiBridgeAnsiTargets().SetDlgItemText,
        AnsiBridgeAnsiTargets().GetDlgItemText,
        SetWindowLongA,
        RegisterClassA,
        GetMenuStringA,
        DialogBoxParamA,
        DialogBoxIndirectParamA,
        FindWindowA,
        ShellExecuteA,
        PropertySheetA,
        RegQueryValueExA,
        RegSetValueExA,
        GetPrivateProfileStringA,
    };
    return table;
}

const InstallerBridgeTable& WideTargets() {
    static const InstallerBridgeTable table = {
        AnsiBridgeWideTargets().SetWindowText,
        AnsiBridgeWideTargets().GetWindowText,
        AnsiBridgeWideTargets().SetDlgItemText,
        AnsiBridgeWideTargets().GetDlgItemText,
        WideSetWindowLongInst,
        AnsiBridgeWideTargets().RegisterClass,
        AnsiBridgeWideTargets().GetMenuString,
        AnsiBridgeWideTargets().DialogBoxParam,
        WideDialogBoxIndirectParam,
        WideFindWindow,
        AnsiBridgeWideTargets().ShellExecute,
        AnsiBridgeWideTargets().PropertySheet,
        AnsiBridgeWideTargets().RegQueryValueEx,
        AnsiBridgeWideTargets().RegSetValueEx,
        WideGetPrivateProfileString,
    };
    return table;
}

// Set only by SwitchInstallerBridgeToWide.
bool g_wide = false;

}  // namespace

// Made on first use, after every other file's tables exist.
InstallerBridgeTable& InstBridge() {
    static InstallerBridgeTable table = AnsiTargets();
    return table;
}

void SwitchInstallerBridgeToWide() {
    // Overwrites the shared copy in place, so later calls through InstBridge() go to the wide
    // targets.
    InstBridge() = WideTargets();
    g_wide = true;
}

bool InstallerBridgeIsWide() { return g_wide; }
