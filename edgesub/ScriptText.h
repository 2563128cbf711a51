// The scripts the engine library runs in its documents, and the text rules they are built with.
// Everything here is plain text work: no browser, no window.
#pragma once

#include <stddef.h>

#include <string>

namespace edgesub {

// Puts text into a JavaScript string literal (either quote) so that it reaches the document
// unchanged: a backslash before ", ' and \, and escapes for line breaks, tabs, every other
// control character below 0x20 and the line and paragraph separators. Appends to out, stopping
// before the escape of a character that would take out past limit characters.
void AppendEscaped(std::wstring& out, const wchar_t* text, size_t limit = std::wstring::npos);
std::wstring Escaped(const wchar_t* text);

// Decodes the engine's JSON text of a string into plain text (see JsonText.cpp for the rules).
std::wstring DecodeJsonString(const wchar_t* json);

// Page-scroll step: percent clamped to 20..100.
int ClampPagePercent(int percent);

// Viewer commands of ProcessCommand other than find.
struct CommandScript {
    int id;
    const wchar_t* script;
    bool waited;  // false: asynchronous, the instance is busy until it completes
};
const CommandScript* FindCommandScript(int id);

// Document editing command of a format command index; null when the index has none.
const wchar_t* FormatCommandName(int index);

// Scripts of the document operations. Each returns the script; an empty result means the
// operation has nothing to run for these arguments.
std::wstring BuildFindScript(const wchar_t* text, bool fromTop);
std::wstring BuildFormatScript(int index, const wchar_t* argument);
std::wstring BuildExecCommandScript(const wchar_t* name, const wchar_t* value);
std::wstring BuildInsertScript(const wchar_t* text, bool html);
std::wstring BuildReplaceBodyScript(const wchar_t* html);
std::wstring BuildNextPrevScript(bool next, bool smooth, int pagePercent);
std::wstring BuildKeyScrollScript(unsigned key, bool repeat, int pagePercent);
std::wstring BuildStyleSheetScript(const wchar_t* css);

// Fixed scripts.
extern const wchar_t kSelectionTextScript[];
extern const wchar_t kSelectionLengthScript[];
extern const wchar_t kReadyStateScript[];
extern const wchar_t kScrollRemainScript[];
extern const wchar_t kBodyInnerHtmlScript[];
extern const wchar_t kDocumentSourceScript[];
extern const wchar_t kClearSelectionScript[];
extern const wchar_t kEmptyDocumentScript[];
extern const wchar_t kDesignModeScript[];
extern const wchar_t kRestoreSelectionScript[];
extern const wchar_t kFontFaceSizeScript[];
extern const wchar_t kEventListenerScript[];

// Key-down message and the virtual keys SimulateInput scrolls for.
constexpr unsigned kKeyDownMessage = 0x100;
constexpr size_t kMaxCommandValue = 262144;
constexpr size_t kMaxInsertText = 268435456;
constexpr unsigned long kDropSizeLimit = 10485760;

}  // namespace edgesub
