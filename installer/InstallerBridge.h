// The installer's ANSI API bridge: its 15 text-bearing calls, reached through one
// table that starts at the ANSI functions and is switched, once at start-up, to wide wrappers
// when the ANSI or OEM code page is not 932 (in the manner of the editor's bridge,
// whose wide forms it shares).
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>

struct InstallerBridgeTable {
    BOOL(WINAPI* SetWindowText)(HWND window, LPCSTR text);
    int(WINAPI* GetWindowText)(HWND window, LPSTR buffer, int size);
    BOOL(WINAPI* SetDlgItemText)(HWND dialog, int id, LPCSTR text);
    UINT(WINAPI* GetDlgItemText)(HWND dialog, int id, LPSTR buffer, int size);
    LONG(WINAPI* SetWindowLong)(HWND window, int index, LONG value);
    ATOM(WINAPI* RegisterClass)(const WNDCLASSA* windowClass);
    int(WINAPI* GetMenuString)(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
    INT_PTR(WINAPI* DialogBoxParam)
    (HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
    INT_PTR(WINAPI* DialogBoxIndirectParam)
    (HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC procedure,
     LPARAM param);
    HWND(WINAPI* FindWindow)(LPCSTR className, LPCSTR windowName);
    HINSTANCE(WINAPI* ShellExecute)
    (HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
    INT_PTR(WINAPI* PropertySheet)(LPCPROPSHEETHEADERA header);
    LSTATUS(WINAPI* RegQueryValueEx)
    (HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
    LSTATUS(WINAPI* RegSetValueEx)
    (HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
    DWORD(WINAPI* GetPrivateProfileString)
    (LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size, LPCSTR file);
};

constexpr int kInstallerBridgeEntries = 15;
static_assert(sizeof(InstallerBridgeTable) == kInstallerBridgeEntries * sizeof(void*),
              "the installer's bridge is a plain table of 15 pointers");

InstallerBridgeTable& InstBridge();
// Replaces all 15 pointers by their wide forms; called at start-up when GetACP() or GetOEMCP()
// is not 932.
void SwitchInstallerBridgeToWide();
bool InstallerBridgeIsWide();
