// The test host's editor-window run: the Engine setting written, the editor entered, editor
// windows made in the shown host window, waited for, pictured and closed through the slots.
#pragma once

#include <windows.h>

#include <string>

#include "PmHtmlEditApi.h"

struct EditWindowOptions {
    int engine = -1;           // the Engine setting to write first; -1 leaves it alone
    int windows = 1;           // windows made one after the other
    bool requireReady = true;  // fail when the editing area is not ready in time
    DWORD readyTimeoutMs = 20000;
    std::wstring screenshot;  // PNG of the host window with the first editor window
    std::wstring colourMenuShot;  // PNG of the same with the text colour menu open
};

// Dispatches the thread's messages for ms milliseconds.
void PumpFor(DWORD ms);

// Writes the Engine setting where the editor reads it at entry. False when it cannot.
bool WriteEngineSetting(int engine);

// Which editing area a window shows: "ie", "engine" or "none", from its focus target.
const char* EditingAreaKind(const PmEditorFunctionTable* table, HWND editorWindow);

// Pumps the thread's messages until the window's editing area is ready or the time is up.
bool WaitEditingAreaReady(const PmEditorFunctionTable* table, HWND editorWindow, DWORD timeoutMs);

// Runs the windows and prints "name value" lines; 0 on success, else a non-zero code with an
// "edit_window_error" line.
int RunEditWindow(const PmEditorFunctionTable* table, HWND hostWindow,
                  const EditWindowOptions& options);
