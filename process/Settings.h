// The editor's process-wide settings record: loaded once at entry, saved by the settings sheet.
#pragma once

#include <windows.h>

#include <stdint.h>

constexpr int kColourCount = 16;
constexpr int kColourNameSize = 32;
constexpr int kStyleSheetSize = 512;
constexpr int kKeyAssignCount = 21;
constexpr int kFontListSize = 4096;
// Detail bit: the engine library edits in design mode, so the body is not made editable by tag.
constexpr uint32_t kDetailEdgeDesignMode = 4;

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

// The editor's key under HKEY_CURRENT_USER (read and written) and the HTML viewer's (read only).
constexpr char kEditorKeyPath[] = "Software\\Kelvaro\\Pellimor\\HtmlEditor";
constexpr char kViewerKeyPath[] = "Software\\Kelvaro\\Pellimor\\HtmlViewer";

// Fills the record from the editor key, creating the key when it is missing; every value that is
// absent or of the wrong type takes its default. When the key cannot be opened the record keeps
// what it held. The registry functions must be bound (RegistryBinding.h).
void LoadSettings();
// Writes the record back (not the background colours). Nothing when the key cannot be opened.
void SaveSettings(const EditorSettings& record);
// Writes only "StyleSheet" in its stored form. Texts of 8192 bytes or more are reported and
// written unchanged.
void SaveStyleSheet(const char* text);

// Text values of an open key (extended Shift_JIS). A failed read leaves the buffer as it was; a
// value of another shape empties it. Which functions they use depends on the system's code
// page and on whether the host's registry library is bound.
void ReadTextValue(HKEY key, const char* name, char* buffer, int size);
void WriteTextValue(HKEY key, const char* name, const char* text);

// The print header the editor shares with the host's HTML viewer.
constexpr int kPrintHeaderFontSize = 64;
struct PrintHeaderSettings {
    uint32_t flags;
    char fontName[kPrintHeaderFontSize];
    uint32_t fontSize;  // tenths of a point
};
// Reads the record from viewerKey (opened by the caller with KEY_READ through the bound open-key
// function) and closes the key. Returns 1.
int ReadPrintHeader(HKEY viewerKey, PrintHeaderSettings* record);
// Opens the viewer key (KEY_READ, through the bound open-key function) and reads the record;
// false, the record untouched, when the key cannot be opened.
bool ReadViewerSettings(PrintHeaderSettings* record);
