/* An engine library without EdgeSubEntry: it only notes each load in the file that
   PMH_FIXTURE_LOAD_LOG names, so a test can count how often the editor tried it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"PMH_FIXTURE_LOAD_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    DWORD written = 0;
    WriteFile(file, "load\n", 5, &written, NULL);
    CloseHandle(file);
    return TRUE;
}

/* Something the editor might look for instead, so the library is not empty of exports. */
__declspec(dllexport) int DeleteEdgeSubData(void) { return 0; }
