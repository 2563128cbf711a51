#include <windows.h>

#include "process/ProcessState.h"

// The library's application object: it holds the module the editor's windows, dialogs and
// resources belong to. Nothing else happens at load or unload.
class CPmHtmlEdit5App {
public:
    void Attach(HINSTANCE instance) {
        instance_ = instance;
        Process().moduleInstance = instance;
        Process().resourceModule = instance;
    }
    HINSTANCE Instance() const { return instance_; }

private:
    HINSTANCE instance_ = nullptr;
};

static CPmHtmlEdit5App theApp;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        theApp.Attach(instance);
    }
    return TRUE;
}
