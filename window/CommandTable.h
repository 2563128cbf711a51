// The editor's numbered command set: what the toolbar, the keys, the host menu and the context
// menu all run. Command k is sent as window command id 42200 + k; the colours have their own
// ranges. The texts follow the interface language.
#pragma once

#include <windows.h>

#include "process/Settings.h"  // kColourCount: 16 text and 16 background colours

inline constexpr unsigned kCommandCount = 23;
inline constexpr unsigned kCommandIdBase = 42200;
inline constexpr unsigned kTextColourCommandBase = 100;   // 100-115, ids 42300-42315
inline constexpr unsigned kBackColourCommandBase = 200;   // 200-215, ids 42400-42415
inline constexpr unsigned kHostMenuRows = 19;

enum CommandIndex : unsigned {
    kCmdFont = 0,
    kCmdIndent = 1,
    kCmdOutdent = 2,
    kCmdBold = 3,
    kCmdItalic = 4,
    kCmdUnderline = 5,
    kCmdOrderedList = 6,
    kCmdUnorderedList = 7,
    kCmdJustifyLeft = 8,
    kCmdJustifyCenter = 9,
    kCmdJustifyRight = 10,
    kCmdHorizontalRule = 11,
    kCmdHyperlink = 12,
    kCmdInsertImage = 13,
    kCmdRemoveFormat = 14,
    kCmdStrikeout = 15,
    kCmdPastePlain = 16,
    kCmdHelp = 17,
    kCmdSettings = 18,
    kCmdFontNameBox = 19,
    kCmdFontSizeBox = 20,
    kCmdTextColourMenu = 21,
    kCmdBackColourMenu = 22,
};

struct CommandInfo {
    const wchar_t* menuJapanese;  // null: the command has no host menu text
    const wchar_t* menuEnglish;
    const wchar_t* listJapanese;  // the key-assignment list and the toolbar tooltips
    const wchar_t* listEnglish;
    const wchar_t* engineName;  // the engine's named command, or null
    bool hasState;              // shown checked while the engine reports it on
    bool enabledByEngine;       // the host menu item is greyed while the engine reports it off
};

// The command of index k, or null when k names no command (k >= 23): callers refuse those
// before anything else runs.
const CommandInfo* FindCommand(unsigned k);

// The command index of host menu row 0-18, or -1 for any other row.
int CommandOfHostRow(int row);

// The texts in the interface language of the process.
const wchar_t* CommandMenuText(const CommandInfo& command);
const wchar_t* CommandListName(const CommandInfo& command);

// The HTML font size (1-7) nearest to a size in points: size n as long as the points reach the
// midpoint between n and n + 1.
int HtmlSizeForPoints(int points);
// The points of HTML size 1-7 (8, 10, 12, 14, 18, 24, 36); 0 for any other size.
int PointsOfHtmlSize(int size);

// "#RRGGBB" of a COLORREF (0x00BBGGRR) into a buffer of at least 8 characters.
void ColourHex(COLORREF colour, wchar_t (&text)[8]);
