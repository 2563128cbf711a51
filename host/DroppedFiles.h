// Files the user drops on the engine library's editing area: written into "TempMail" below the
// host's base folder, handed to the host as a list, then deleted.
#pragma once

#include <windows.h>

#include "PmHtmlEditApi.h"

// Engine callback 7: decodes one dropped file ("name,size,data:...;base64,...") into the temp
// folder and posts the dropped-file message to the editor window of the context. Always 0.
INT_PTR PMCALL OnFileDropped(void* editorWindowRecord, const wchar_t* dropText);

// The editor window's handling of the dropped-file message: sends the list to the host window,
// deletes the listed files and forgets the list. Nothing happens when there is no list.
void HandOverDroppedFiles(HWND editorWindow);
