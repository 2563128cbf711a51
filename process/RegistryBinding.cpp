#include "process/RegistryBinding.h"

#include <wchar.h>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"

namespace {

RegistryFunctions& MutableRegistry() {
    static RegistryFunctions functions{};
    return functions;
}

// Written by the library's set-INI-file function; the editor never reads it.
LSTATUS g_iniFileResult = 0;

template <typename Fn>
void Take(HMODULE module, const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

bool BindLibrary(HMODULE library, RegistryFunctions& r) {
    Take(library, "OvRegOpenKeyEx", r.openKey);
    Take(library, "OvRegCreateKeyEx", r.createKey);
    Take(library, "OvRegCloseKey", r.closeKey);
    Take(library, "OvRegQueryValueEx", r.queryValue);
    Take(library, "OvRegSetValueEx", r.setValue);
    Take(library, "OvRegDeleteValue", r.deleteValue);
    Take(library, "OvRegDeleteKey", r.deleteKey);
    Take(library, "OvRegEnumKey", r.enumKey);
    Take(library, "OvRegSetIniFile", r.setIniFile);
    Take(library, "OvRegCopyright", r.copyright);
    if (r.setIniFile) r.setIniFile("OvMail.ini", &g_iniFileResult);
    r.libraryBound = 1;
    return true;
}

void BindSystem(RegistryFunctions& r) {
    HMODULE advapi = LoadLibraryW(L"ADVAPI32.DLL");
    Take(advapi, "RegOpenKeyExA", r.openKey);
    Take(advapi, "RegCreateKeyExA", r.createKey);
    Take(advapi, "RegCloseKey", r.closeKey);
    Take(advapi, "RegDeleteValueA", r.deleteValue);
    Take(advapi, "RegDeleteKeyA", r.deleteKey);
    Take(advapi, "RegEnumKeyA", r.enumKey);
    // The bridge has not been switched yet at entry, so these are the plain ANSI functions.
    r.queryValue = Bridge().RegQueryValueEx;
    r.setValue = Bridge().RegSetValueEx;
    r.setIniFile = nullptr;
    r.copyright = nullptr;
    r.libraryBound = 0;
}

}  // namespace

const RegistryFunctions& Registry() { return MutableRegistry(); }

// A library bound here is never released, also when a later binding replaces it: the settings
// code and the host's own helpers may still hold the functions it handed out, and releasing it
// on a second entry (a test host does that) let a later call run in an unloaded module.
void BindRegistryLibraryFrom(const wchar_t* folder) {
    wchar_t path[MAX_PATH];
    constexpr wchar_t kName[] = L"OvRegIni.dll";
    size_t n = wcsnlen(folder, MAX_PATH);
    const bool slash = n > 0 && folder[n - 1] == L'\\';
    RegistryFunctions r{};
    HMODULE library = nullptr;
    // No folder, or a path that would not fit in MAX_PATH, names no library.
    if (n > 0 && n + (slash ? 0 : 1) + wcslen(kName) < MAX_PATH) {
        wmemcpy(path, folder, n);
        if (!slash) path[n++] = L'\\';
        wcscpy(path + n, kName);
        library = LoadLibraryW(path);
    }
    if (library) {
        BindLibrary(library, r);
    } else {
        BindSystem(r);
    }
    MutableRegistry() = r;
}

void BindRegistryLibrary() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(LibraryInstance(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        BindRegistryLibraryFrom(L"");
        return;
    }
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash)
        slash[1] = 0;
    else
        path[0] = 0;
    BindRegistryLibraryFrom(path);
}
