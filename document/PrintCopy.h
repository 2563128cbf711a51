// The print copy of a mail shown in body-only mode: the host's header lines as a styled block
// above the document and its attachment list below it, written as a UTF-16 file beside the
// document so that the engine prints all three as one page flow.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <string>

#include "process/Settings.h"

// Viewer flags read by printing.
inline constexpr uint32_t kViewerPrintHeader = 0x10000;        // print the header block
inline constexpr uint32_t kViewerPrintHeaderFont = 0x2000000;  // use the print header font
inline constexpr uint32_t kViewerPreview = 0x4000000;          // preview instead of printing
inline constexpr uint32_t kViewerPreviewWithShift = 0x8000000;  // preview while Shift is held

// Longest text taken from the host's exports (header lines, attachment list).
inline constexpr size_t kHostTextLimit = 256 * 1024;
// The print copy's name is the shown document's path with this appended.
inline constexpr char kPrintCopySuffix[] = "$$$.htm";

// Row of the mail charset table for a charset name: exact match, else 0 (iso-2022-jp).
int CharsetIndex(const char* name);

// Appends the HTML of length bytes of extended Shift_JIS header or list text, decoded with the
// code page of the charset row: every line its own "_pmh" block, runs of blanks kept, the
// characters that mean markup written as references. A lead byte pairs only with a trail byte
// of that code page.
void HeaderTextToHtml(const char* text, size_t length, int charsetRow, std::wstring* html);

// The style element that gives header lines their hanging indent, with the viewer's font when
// fontSettings is not null.
std::wstring PrintCopyStyle(const PrintHeaderSettings* fontSettings);

struct PrintCopyParts {
    const PrintHeaderSettings* fontSettings = nullptr;  // null: no font declaration
    std::string header;                                 // extended Shift_JIS, may be empty
    std::string attachments;                            // extended Shift_JIS, may be empty
    int charsetRow = 0;
    std::wstring documentHtml;  // the document's top element
};

// The whole content of the print copy, byte-order mark first; never cut.
std::wstring BuildPrintCopy(const PrintCopyParts& parts);

// The print copy's path (extended Shift_JIS) for the URL of the shown document (a Windows path
// or "file:///" and one, not percent-encoded); empty when the URL names no file on a drive or
// the path would be too long.
std::string PrintCopyPathOf(const std::wstring& documentUrl);

// A zero-terminated text the host hands over: copied when its terminator lies within limit
// bytes of readable memory; false (and nothing copied) otherwise or for null.
bool ReadHostText(const char* text, size_t limit, std::string* out);
