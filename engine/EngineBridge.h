// The editor's binding of the browser engine library PmHtmleEdgeSub: loaded once per process
// from the editor's own folder, entered with the host services copy and the engine callbacks.
#pragma once

#include <windows.h>

#include <memory>

#include "PmHtmleEdgeSubApi.h"

class EditingArea;

// Loads and binds the engine library once per process: 1 when it is usable. A failure is
// final for the process; the library is never retried.
int LoadEngineLibrary();

// The editor's copy of the engine function table; null until LoadEngineLibrary succeeded.
const PmEngineFunctionTable* Engine();

// The engine-library editing area of the editor window when the system and the Engine setting
// allow it and the library loads; null means the IE-engine view must be made instead. The
// engine's callbacks get callbackContext.
std::unique_ptr<EditingArea> CreateEngineLibraryArea(HWND editorWindow, void* callbackContext);
