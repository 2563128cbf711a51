// The registry functions the editor's settings go through: the host's registry library
// "OvRegIni.dll" when it sits beside the editor, else the ADVAPI32 functions. Bound once at
// entry and kept for the life of the process.
#pragma once

#include <windows.h>

struct RegistryFunctions {
    LSTATUS(WINAPI* openKey)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
    LSTATUS(WINAPI* createKey)
    (HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
    LSTATUS(WINAPI* closeKey)(HKEY);
    LSTATUS(WINAPI* queryValue)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    LSTATUS(WINAPI* setValue)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
    LSTATUS(WINAPI* deleteValue)(HKEY, LPCSTR);
    LSTATUS(WINAPI* deleteKey)(HKEY, LPCSTR);
    LSTATUS(WINAPI* enumKey)(HKEY, DWORD, LPSTR, DWORD);
    LSTATUS(WINAPI* setIniFile)(LPCSTR fileName, void* result);  // library only
    LPCSTR(WINAPI* copyright)(void);                             // library only
    int libraryBound;  // 1 when the functions come from OvRegIni
};

// The process's set; all null before binding.
const RegistryFunctions& Registry();

// Binds "OvRegIni.dll" from the editor's own folder, or the ADVAPI32 functions when it does not
// load. Query and set value then come from the ANSI API bridge as it stands.
void BindRegistryLibrary();

// The same from a given folder (with or without a trailing backslash). Binding again replaces
// the set; a library bound before stays loaded.
void BindRegistryLibraryFrom(const wchar_t* folder);
