// The editor's binding of the browser engine library PmHtmleEdgeSub: loaded once per process
// from the editor's own folder, entered with the host services copy and the engine callbacks.
#pragma once

#include <windows.h>

#include "PmHtmleEdgeSubApi.h"

struct EditorWindow;

// Loads and binds the engine library once per process: 1 when it is usable. A failure is
// final for the process; the library is never retried.
int LoadEngineLibrary();

// The editor's copy of the engine function table; null until LoadEngineLibrary succeeded.
const PmEngineFunctionTable* Engine();

// Makes the engine-library editing area of a new editor window when the system and the Engine
// setting allow it and the library loads: true with editor->edgeInstance set. False means the
// IE-engine view must be made instead.
bool CreateEngineEditingArea(EditorWindow* editor);

// Makes the IE-engine view as the editor's editing area, a child of parent over rect; false
// (and no area) when the view or its browser cannot be started.
bool CreateIeViewEditingArea(EditorWindow* editor, HWND parent, const RECT& rect, DWORD style,
                             DWORD exStyle);

// Ends the editor window's editing area and the engine objects behind it, whichever engine they
// belong to. Safe to call again.
void CloseEditingArea(EditorWindow* editor);
