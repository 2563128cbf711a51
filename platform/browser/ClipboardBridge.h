// The Windows clipboard for a page of the browser: the browser runs headless with a clipboard of
// its own, so copy, cut and paste go through here to reach other programs. A copy puts the
// selection on the system clipboard as "HTML Format" and CF_UNICODETEXT; a paste reads them and
// hands them to the browser's own paste, which cleans what it inserts (no scripts, no event
// attributes, no javascript: links) and keeps the look of the pasted document's style sheet.
#pragma once

#include <windows.h>

#include <string>

#include "platform/browser/BrowserLayer.h"

namespace pmb {

// How long a clipboard that another program holds open is tried again.
inline constexpr DWORD kClipboardPatienceMs = 500;

enum ClipboardCopyFlags : unsigned {
    // Cut: the selection goes once it is on the clipboard.
    kCopyCut = 1,
    // The copy also carries the presence formats "Ole Private Data" and "msSourceUrl", as a copy
    // out of the IE engine does.
    kCopyIeEngineMarks = 2,
};

// --- the system clipboard's blocks (the clipboard must be open) -----------------------------
UINT HtmlClipboardFormat();
// The bytes of a format's block (its whole global size); false when the format is absent.
bool ReadClipboardBlock(UINT format, std::string* bytes);
// The UTF-16 text of CF_UNICODETEXT up to its first zero, inside the block; false when absent.
bool ReadClipboardUnicodeText(std::wstring* text);
// Puts a movable block with the bytes on the clipboard (after EmptyClipboard).
bool PutClipboardBlock(UINT format, const void* bytes, size_t size);
bool PutClipboardUnicodeText(const std::wstring& text);

// --- the page ------------------------------------------------------------------------------
// Copies (or cuts) the page's selection to the system clipboard, owned by owner. S_FALSE when
// nothing is selected; HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) when the clipboard stays held by
// another program; a time-out or a page error otherwise.
HRESULT CopySelectionToClipboard(View* view, HWND owner, unsigned flags);

// What a paste found on the system clipboard.
enum class PasteOutcome { Pasted, Nothing, Files, ClipboardBusy, Failed };

// Pastes the system clipboard at the page's caret: the HTML document of "HTML Format" when its
// fragment can be found, else CF_UNICODETEXT. Files alone (CF_HDROP) give PasteOutcome::Files and
// paste nothing.
PasteOutcome PasteClipboard(View* view, HWND owner);

// Hands HTML (a UTF-8 document or fragment; may be empty) and plain text to the browser's own
// paste at the caret, as if they were on its clipboard.
HRESULT PasteThroughBrowser(View* view, const std::string& htmlUtf8, const std::wstring& text);

}  // namespace pmb
