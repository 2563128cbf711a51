// Loading and entering the engine library, and making an editor window's editing area on it.
#include "engine/EngineBridge.h"

#include <string.h>

#include "engine/EditingArea.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "text/ExtSjis.h"

namespace {

// 0: not tried yet; -1: failed for good; anything else: the loaded module.
INT_PTR g_libraryState = 0;
PmEngineFunctionTable g_table{};

constexpr char kLibraryName[] = "PmHtmleEdgeSub.dll";

// The engine library of the same build, looked for beside the editor only.
bool LibraryPath(char* path, int size) {
    wchar_t self[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(LibraryInstance(), self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    self[n] = L'\0';
    int length = WideToTextBounded(path, self, size);
    if (length <= 0 || length >= size - 1) return false;  // a cut path names another file
    char* slash = strrchr(path, '\\');
    if (slash == nullptr) return false;
    size_t used = static_cast<size_t>(slash + 1 - path);
    if (used + sizeof(kLibraryName) > static_cast<size_t>(size)) return false;
    memcpy(slash + 1, kLibraryName, sizeof(kLibraryName));
    return true;
}

}  // namespace

int LoadEngineLibrary() {
    if (Process().engineCallbacks == nullptr) return 0;  // entered too early: try again later
    if (g_libraryState == -1) return 0;
    if (g_libraryState != 0) return 1;
    g_libraryState = -1;
    char path[MAX_PATH] = {};
    if (!LibraryPath(path, sizeof path)) return 0;
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) return 0;
    auto entry = reinterpret_cast<PmFnEdgeSubEntry>(GetProcAddress(module, "EdgeSubEntry"));
    if (entry == nullptr) {
        FreeLibrary(module);
        return 0;
    }
    const PmEngineFunctionTable* table =
        entry(&Process().services, Process().engineCallbacks, Process().englishTexts);
    if (table == nullptr) {
        // A library that hands out no table cannot be used; it stays loaded, as the engine
        // may have started threads of its own.
        return 0;
    }
    memcpy(&g_table, table, sizeof g_table);
    Process().edgeSubModule = module;
    g_libraryState = reinterpret_cast<INT_PTR>(module);
    return 1;
}

const PmEngineFunctionTable* Engine() {
    return g_libraryState != 0 && g_libraryState != -1 ? &g_table : nullptr;
}

std::unique_ptr<EditingArea> CreateEngineLibraryArea(HWND editorWindow, void* callbackContext) {
    if (!Process().windows7 || Settings().engine != 1 || !LoadEngineLibrary()) return nullptr;
    g_table.SetDetailFlags(static_cast<int>(Settings().detail));
    std::unique_ptr<EditingArea> area = MakeEngineLibraryArea(g_table.CreateEdge(editorWindow));
    if (!area) return nullptr;
    PmEdgeHandle instance = EngineInstanceOf(area.get());
    g_table.SetCallbackContext(instance, callbackContext);
    g_table.WaitWebViewReady(instance);
    g_table.ShowHide(instance, 1);
    return area;
}
