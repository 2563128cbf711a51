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

// Decodes Base64 text (RFC 4648 alphabet; other units skipped; "=" ends a group's bytes) into
// the file. Returns the bytes written, or -1 when a write fails.
long long WriteBase64ToFile(const wchar_t* text, HANDLE file);

// The last path component of a dropped file's name, or false when nothing usable is left. The
// name comes from the page, so it must never lead out of the temp folder.
bool DroppedFileLeafName(const wchar_t* name, const wchar_t** leaf);

// The parts of a drop message "NAME,SIZE,data:TYPE;base64,DATA": the name (up to *nameEnd), the
// size and the Base64 text. A file name may hold commas but never ":", so the size is the
// number between the commas of the first ",DIGITS,data:"; a message without one is split at its
// first comma. Returns null, or the error text for a message of another form.
const wchar_t* ParseDropMessage(const wchar_t* text, const wchar_t** nameEnd,
                                unsigned long long* size, const wchar_t** base64);
