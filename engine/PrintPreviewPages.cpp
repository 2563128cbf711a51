/*
 * Renders print-preview pictures in a separate hidden view: it navigates to the area's URL, waits
 * for the load, writes the given HTML into that document, waits again, then turns each page PNG
 * from PrintPagePictures into a bitmap. The view is a local unique_ptr, so it is destroyed on
 * every return, and a failure during conversion leaves result->pages holding the pages converted
 * before it.
 */
#include "engine/PrintPreviewPages.h"

#include "platform/PngBitmap.h"
#include "platform/browser/LayerWait.h"
#include "platform/htmlview/HtmlView.h"

namespace {

// At most 30 seconds for each of the two waits.
constexpr DWORD kLoadTimeoutMs = 30000;

// True once the view is idle and has a document; false when the time runs out first.
bool WaitLoaded(pmv::View* view) {
    return pmb::WaitForLayer([view] { return !view->Busy() && view->GetDocument() != nullptr; },
                             kLoadTimeoutMs);
}

}  // namespace

HRESULT RenderPrintPreviewPages(HWND parent, const std::wstring& url, const std::wstring& html,
                                PrintPreviewPages* result) {
    result->pages.clear();
    const pmv::PrintSheet sheet;
    const RECT rect{0, 0, sheet.areaWidth, sheet.areaHeight};
    HRESULT hr = S_OK;
    std::unique_ptr<pmv::View> view = pmv::View::Create(parent, rect, WS_CHILD, 0, &hr);
    if (!view) return FAILED(hr) ? hr : E_FAIL;
    hr = view->Navigate(url.c_str());
    if (FAILED(hr)) return hr;
    if (!WaitLoaded(view.get())) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    // The area's document as it is now, edits included, over the file it was loaded from.
    hr = view->GetDocument()->Write(html.c_str());
    if (FAILED(hr)) return hr;
    if (!WaitLoaded(view.get())) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    std::vector<std::string> pngs;
    hr = view->PrintPagePictures(sheet, &pngs);
    if (FAILED(hr)) return hr;
    for (const std::string& png : pngs) {
        PrintPreviewPage page;
        page.picture = BitmapOfPng(png, &page.size);
        if (!page.picture) return E_FAIL;
        result->pages.push_back(std::move(page));
    }
    result->paperWidth = sheet.paperWidth;
    result->paperHeight = sheet.paperHeight;
    result->margin = sheet.margin;
    return S_OK;
}
