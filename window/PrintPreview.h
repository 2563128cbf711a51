// The print preview: a window of the editor's own that shows the document's pages as they will
// print (pictures the browser rendered of the print layout), one sheet at a time, with buttons
// to page back and forward, to print and to close. While it is open the host's window takes no
// input, as under a dialog.
#pragma once

#include <windows.h>

struct EditorWindow;

inline constexpr wchar_t kPrintPreviewClass[] = L"PmHtmlEditPrintPreview";

// The preview's controls.
enum PrintPreviewControl {
    kPreviewPrevious = 1001,
    kPreviewNext = 1002,
    kPreviewPageLabel = 1003,  // "N / M": the page shown and the page count
    kPreviewPrint = 1004,
    kPreviewClose = 1005,
};

// Lays the editor window's document out for print and opens the preview on its first page.
// S_OK when it is open.
HRESULT OpenPrintPreview(EditorWindow* editor);
// The editor window's open preview, or null.
HWND PrintPreviewOf(const EditorWindow* editor);
// Closes an open preview without printing and without telling the print command: for a window
// that is released or parked.
void DiscardPrintPreview(EditorWindow* editor);
