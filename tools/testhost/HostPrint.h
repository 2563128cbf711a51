// The host's print exports (HeaderView, SmallCurrentHeader, CurrentCharSet,
// GetPrintAttachList) with answers a test or the main job sets, and the HTML viewer's print
// settings in the registry.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct HostPrint {
    int headerView = 1;
    std::optional<std::string> header;       // extended Shift_JIS, CR LF separated; none: null
    std::optional<std::string> charset;      // a mail charset name; none: null
    std::optional<std::string> attachments;  // one entry per line; none: null
    int calls = 0;                           // calls of the four exports
};

// The answers of this process's host; reset by each new TestHost.
HostPrint& CurrentHostPrint();

// The viewer's print settings under HKEY_CURRENT_USER, as the host's viewer keeps them; an empty
// font name leaves "PrintHeaderFont" out. False when the key cannot be written.
bool WriteViewerSettings(DWORD flags, const char* fontName, DWORD fontSize);
// Removes the viewer's key.
void RemoveViewerSettings();
