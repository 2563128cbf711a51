// The pages of the document an editing area shows, pictured as they print, for the print
// preview. The document is laid out in a hidden page of its own, so the editing area keeps its
// view and its selection.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/ScopedWin.h"

struct PrintPreviewPage {
    ScopedGdiObject picture;  // the printable area of the page
    SIZE size{};              // the picture's size in pixels
};

struct PrintPreviewPages {
    // The sheet in CSS pixels: the paper and the margins around the printable area.
    int paperWidth = 0;
    int paperHeight = 0;
    int margin = 0;
    std::vector<PrintPreviewPage> pages;
};

// Lays out html (the document as the area holds it, shown from url so that its links and
// pictures resolve as in the area) for print media and pictures each page. parent owns the
// hidden page while it works.
HRESULT RenderPrintPreviewPages(HWND parent, const std::wstring& url, const std::wstring& html,
                                PrintPreviewPages* result);
