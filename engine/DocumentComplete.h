// What the IE-engine view does each time a document has loaded.
#pragma once

#include <windows.h>

class CEditorBrowser;
struct EditorWindow;

// Turns the loaded document into the editor's document: pending text written, made editable
// (unless the window only shows mails), URL detection per the settings, the host's overwrite
// mode reset, the focus, the UI handler and the window's timers. about: documents are left as
// they are unless pending text waits for them.
void OnViewDocumentComplete(CEditorBrowser* browser, const wchar_t* url);

// The slow-display check at the end of a load at tick now: a load of 30 s or more while the
// host's emulation value is not 11000 is recorded once in the settings.
void CheckSlowDisplay(EditorWindow* editor, DWORD now);
