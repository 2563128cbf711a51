// Facts about the system the editor runs on, read once at entry.
#pragma once

#include <windows.h>

#include <stdint.h>

struct WindowsVersionFlags {
    int vista;
    int windows7;
    int windows10;
};

// From the value GetVersion returns: major version in the low byte, minor in the next.
WindowsVersionFlags WindowsVersionFromGetVersion(DWORD getVersionResult);

// 1 when the ANSI or the OEM code page is anything but 932.
int IsNonJapaneseSystem(UINT ansiCodePage, UINT oemCodePage);

// Values up to 480 are DPI figures (below 96 means "the screen's"); anything larger is a window,
// answered with its own DPI where the system knows per-window DPI, else the screen DPI.
int WindowDpi(uintptr_t dpiOrWindow);

// FEATURE_BROWSER_EMULATION value for the host's executable in one hive, 0 when absent or
// not a 4-byte DWORD.
DWORD ReadEmulationValue(HKEY hive);
// The current user's value, or the local machine's when the user has none.
DWORD ReadEmulationValueWithFallback();

struct FileVersion {
    int major, minor, third, fourth;
    bool valid;
};
// The file version from a module's own version resource, read back from its file.
FileVersion ReadModuleFileVersion(HMODULE module);
// The editor's version number as the host reads it: 503 for 5.0.3; 0 when the library carries
// no version.
int EditorVersionNumber();
