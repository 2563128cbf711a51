// The library's exports and its load-time setup.
#include <string.h>

#include "edgesub/EdgeState.h"
#include "edgesub/EngineTable.h"
#include "edgesub/UserDataFolders.h"
#include "platform/Barrier.h"

using namespace edgesub;

extern "C" {

// Copies the client's service block and callbacks into the shared state, stores the language flag
// and returns the constant table. A null pointer keeps the copy already held, and a later call
// overwrites the rest.
const PmEngineFunctionTable* PMCALL EdgeSubEntry(const PmHostServices* services,
                                                 const PmEngineCallbacks* callbacks, int english) {
    return barrier::Run("EdgeSubEntry", static_cast<const PmEngineFunctionTable*>(nullptr),
                        [&]() -> const PmEngineFunctionTable* {
                            EdgeProcess& s = State();
                            if (services) memcpy(&s.services, services, sizeof s.services);
                            if (callbacks) memcpy(&s.callbacks, callbacks, sizeof s.callbacks);
                            s.english = english;
                            return EngineTable();
                        });
}

int PMCALL DeleteEdgeSubData() {
    return barrier::Run("DeleteEdgeSubData", int{},
                        [&]() -> int { return DeleteViewerDataFolders(); });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        State().moduleInstance = instance;
        // Installed at load, before any table call can reach an invalid-argument check.
        InstallInvalidParameterHandler();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Assigning a new empty string releases the script's buffer at unload.
        State().styleSheetScript = std::wstring();
        State().haveStyleSheet = false;
    }
    return TRUE;
}

}  // extern "C"
