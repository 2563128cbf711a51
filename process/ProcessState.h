// The editor library's process-wide state: set up by the host entry, read everywhere else.
#pragma once

#include <windows.h>

#include "PmHtmlEditApi.h"

struct ProcessState {
    HINSTANCE moduleInstance = nullptr;
    HMODULE resourceModule = nullptr;  // English resource module when loaded, else the library
    int englishTexts = 0;
    int nonJapaneseSystem = 0;  // the ANSI or OEM code page is not 932
    int vista = 0;
    int windows7 = 0;
    int windows10 = 0;
    int screenDpi = 96;
    int ie11Emulation = 0;
    const wchar_t* applicationTitle = L"HTMLメール編集アドイン";
    PmHostServices services{};        // the host's block, copied at entry
    HMODULE edgeSubModule = nullptr;  // the browser engine library, once it is loaded
    // The editor's side of the engine library's callbacks, handed to the library when it is
    // entered; set by the host entry.
    const PmEngineCallbacks* engineCallbacks = nullptr;
    // Goes up each time the user accepts the settings sheet (NoteSettingsAccepted): every editor
    // window renames the host's menu items for the new keys at its next menu update.
    unsigned settingsAccepted = 0;
    // Opens the settings sheet owned by the given window (command 18) and gives its result; set
    // by the host entry, since the sheet sits above the windows whose command opens it.
    int (*openSettingsSheet)(HWND owner) = nullptr;
};

ProcessState& Process();

// The module that holds this code: the editor library, or a test program that links the code.
HMODULE ThisModule();

// The library's module instance, recorded on first use when the loader has not recorded it.
HINSTANCE LibraryInstance();

// The module whose dialog template id the editor shows: the interface language's resource
// module when it carries that dialog, else the library itself.
HINSTANCE DialogModule(int dialogId);

// The settings sheet was accepted: the host menu's texts follow the new key assignment.
inline void NoteSettingsAccepted() { ++Process().settingsAccepted; }

// A host service from the editor's copy of the block, typed; null when the host left it out.
template <typename Fn>
Fn HostService(PmHostServiceIndex index) {
    return reinterpret_cast<Fn>(Process().services.entries[index]);
}

// Writes "HtmlEditor: ..." lines to the host's log; formatting is bounded to 1024 bytes.
void HostLog(int callSite, const char* format, ...) __attribute__((format(printf, 2, 3)));
