// The ANSI API bridge: the 25 text-bearing Windows calls the editor makes, reached through one
// process-wide table of function pointers.
//
//   Bridge().SetWindowText(hwnd, text);   // text in extended Shift_JIS
//
// The table starts at the ANSI functions, which read extended Shift_JIS directly on a system
// whose code pages are 932. On any other system the entry switches every pointer, once and
// before any window exists, to a wide form that converts the text through WIDETEXT (and back
// with WideToTextBounded). The member names are the Windows macro names, so without UNICODE
// they read e.g. SetWindowTextA; the preprocessor renames declaration and call alike.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>
#include <stddef.h>

struct AnsiBridgeTable {
    BOOL(WINAPI* SetWindowText)(HWND window, LPCSTR text);                      // 1
    int(WINAPI* GetWindowText)(HWND window, LPSTR buffer, int size);            // 2
    BOOL(WINAPI* SetDlgItemText)(HWND dialog, int id, LPCSTR text);             // 3
    UINT(WINAPI* GetDlgItemText)(HWND dialog, int id, LPSTR buffer, int size);  // 4
    LONG(WINAPI* SetWindowLong)(HWND window, int index, LONG value);            // 5
    // Not SetWindowLongPtr: on 32-bit Windows that macro names SetWindowLongA, entry 5.
    LONG_PTR(WINAPI* SetWindowLongPointer)(HWND window, int index, LONG_PTR value);         // 6
    ATOM(WINAPI* RegisterClass)(const WNDCLASSA* windowClass);                              // 7
    LRESULT(WINAPI* DefWindowProc)(HWND window, UINT message, WPARAM, LPARAM);              // 8
    BOOL(WINAPI* AppendMenu)(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);             // 9
    int(WINAPI* GetMenuString)(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);  // 10
    int(WINAPI* DrawText)(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);        // 11
    BOOL(WINAPI* GetTextExtentPoint32)(HDC dc, LPCSTR text, int count, LPSIZE size);        // 12
    LRESULT(WINAPI* ListViewInsertItem)(HWND listView, LVITEMA* item);                      // 13
    HWND(WINAPI* CreateWindowEx)
    (DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);  // 14
    HWND(WINAPI* CreateDialogParam)
    (HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);  // 15
    INT_PTR(WINAPI* DialogBoxParam)
    (HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);  // 16
    BOOL(WINAPI* ModifyMenu)(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCSTR text);   // 17
    BOOL(WINAPI* InsertMenuItem)
    (HMENU menu, UINT item, BOOL byPosition,
     LPCMENUITEMINFOA info);                                                     // 18
    int(WINAPI* LoadString)(HINSTANCE module, UINT id, LPSTR buffer, int size);  // 19
    HINSTANCE(WINAPI* ShellExecute)
    (HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
     INT show);                                                  // 20
    INT_PTR(WINAPI* PropertySheet)(LPCPROPSHEETHEADERA header);  // 21
    LSTATUS(WINAPI* RegQueryValueEx)
    (HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);  // 22
    LSTATUS(WINAPI* RegSetValueEx)
    (HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);  // 23
    // Only for messages whose lParam is a zero-terminated text or an integer below 0x10000.
    LRESULT(WINAPI* SendTextMessage)
    (HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // 24
    INT_PTR(WINAPI* DialogBoxByName)
    (HINSTANCE instance, LPCSTR templateName, HWND owner,
     DLGPROC procedure);  // 25
};

constexpr int kAnsiBridgeEntries = 25;
static_assert(sizeof(AnsiBridgeTable) == kAnsiBridgeEntries * sizeof(void*),
              "the bridge is a plain table of 25 pointers");

// The process's table: the ANSI targets until SwitchAnsiBridgeToWide runs.
AnsiBridgeTable& Bridge();

// Replaces all 25 pointers by their wide forms in one pass. Called by the entry when the ANSI or
// OEM code page is not 932; never undone.
void SwitchAnsiBridgeToWide();

// The two sets of targets, for code that needs one regardless of the switch.
const AnsiBridgeTable& AnsiBridgeAnsiTargets();
const AnsiBridgeTable& AnsiBridgeWideTargets();

// Wide wrappers used on every system.

// CreateFileW with the path converted, GENERIC_READ | GENERIC_WRITE, no security attributes and
// no template.
HANDLE TextCreateFile(const char* path, DWORD shareMode, DWORD creation, DWORD flags);
// DeleteFileW with the path converted.
BOOL TextDeleteFile(const char* path);

// The Windows find data with the file name held as extended Shift_JIS.
constexpr int kTextFindNameSize = 1040;
struct TextFindData {
    DWORD attributes;
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    DWORD sizeHigh;
    DWORD sizeLow;
    DWORD reserved0;
    DWORD reserved1;
    char fileName[kTextFindNameSize];
};
static_assert(offsetof(TextFindData, fileName) == 44, "fixed part of the find data");

// FindFirstFileW with the pattern converted; the found name comes back converted (bounded by
// the name field). INVALID_HANDLE_VALUE when nothing is found, the record then being untouched.
HANDLE TextFindFirstFile(const char* pattern, TextFindData* found);
