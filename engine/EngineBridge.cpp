// Loading and entering the engine library, and making an editor window's editing area on it.
#include "engine/EngineBridge.h"

#include <string.h>

#include "engine/EditorBrowser.h"
#include "host/EditorTable.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"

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
        entry(&Process().services, &EditorFunctionTables().engineCallbacks, Process().englishTexts);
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

bool CreateEngineEditingArea(EditorWindow* editor) {
    if (!Process().windows7 || Settings().engine != 1 || !LoadEngineLibrary()) return false;
    g_table.SetDetailFlags(static_cast<int>(Settings().detail));
    PmEdgeHandle instance = g_table.CreateEdge(editor->window);
    if (instance == nullptr) return false;
    editor->edgeInstance = instance;
    editor->area = MakeEngineLibraryArea(instance);
    g_table.SetCallbackContext(instance, editor);
    g_table.WaitWebViewReady(instance);
    g_table.ShowHide(instance, 1);
    editor->engineCreatedTick = GetTickCount();
    return true;
}

bool CreateIeViewEditingArea(EditorWindow* editor, HWND parent, const RECT& rect, DWORD style,
                             DWORD exStyle) {
    editor->mshtmlView = CEditorBrowser::Create(editor, parent, rect, style, exStyle);
    editor->area = MakeIeViewArea(editor->mshtmlView);
    return editor->area != nullptr;
}

void CloseEditingArea(EditorWindow* editor) {
    editor->area.reset();
    if (editor->edgeInstance != nullptr) {
        if (Engine()) g_table.DestroyEdge(editor->edgeInstance);
        editor->edgeInstance = nullptr;
    }
    delete editor->mshtmlView;
    editor->mshtmlView = nullptr;
}
