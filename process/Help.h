// The editor's help: the compiled help file beside the editor library, and for English users the
// maker's online help first.
#pragma once

#include <windows.h>

#include <string>

enum HelpTopic : int {
    kHelpVersion = 100,
    kHelpCommands = 101,
    kHelpGeneral = 102,
    kHelpKeys = 103,
    kHelpFonts = 106,
    kHelpEngine = 107,
    kHelpDebug = 108,
};

// Opens help at a topic. With English texts the online help page of the topic opens in the
// user's browser when the help header and project beside the editor name it; otherwise (each
// failure told in a box) the compiled help opens at the topic. The compiled help's window, or
// null (the online page was opened, or the help viewer or the topic is missing).
HWND ShowHelp(int topic);
// The same with the help files looked for in folder (ending in a backslash) instead of beside
// the editor.
HWND ShowHelpIn(const std::wstring& folder, int topic);

// The online help address of a topic, from "PmHtmlEditHelp.h" and "PmHtmlEdit.hhp" in folder
// (ending in a backslash). Empty, with *problem set to the message the user is shown, when they
// do not give one.
std::wstring OnlineHelpAddress(const std::wstring& folder, int topic, const char** problem);

// The folder of the editor library, with its trailing backslash; empty when it has none.
std::wstring EditorFolder();
