// The editor's process-wide settings record: loaded once at entry, saved by the settings sheet.
#pragma once

#include <windows.h>

#include <stdint.h>

constexpr int kColourCount = 16;
constexpr int kColourNameSize = 32;
constexpr int kStyleSheetSize = 512;
constexpr int kKeyAssignCount = 21;
constexpr int kFontListSize = 4096;

struct EditorSettings {
    char styleSheet[kStyleSheetSize];
    char colourNames[kColourCount][kColourNameSize];
    uint32_t colours[kColourCount];
    char backgroundNames[kColourCount][kColourNameSize];
    uint32_t backgrounds[kColourCount];
    uint32_t multiLineHeader;
    uint32_t inlineViewable;
    uint32_t sentViewable;
    uint32_t reuseWindow;
    uint32_t toolbarBig;
    uint32_t slowDetectedNotIE11;
    uint32_t detail;
    uint32_t multLineCount;
    uint32_t returnConv;     // blank lines of text mail: 0 automatic, 1 "&nbsp;", 2 "<br>"
    uint32_t autoUrlDetect;  // non-zero: URLs and addresses become links
    uint16_t keyAssign[kKeyAssignCount];
    uint32_t useFontList;
    char fontList[kFontListSize];  // zero-separated names ending in an empty name
    uint32_t engine;               // 0 automatic, 1 WebView2, 2 Internet Explorer
};

// The one record of the process; zero until LoadSettings runs.
EditorSettings& Settings();
