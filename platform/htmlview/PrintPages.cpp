// The document as it prints, page by page, as pictures for a print preview. The browser lays
// the page out for print media at the printable width of the sheet Page.printToPDF uses by
// default, the pages are cut where the print layout moves a line, a picture or a forced break
// to the next sheet, and each page is pictured by the browser itself (Page.captureScreenshot
// with a clip): what the preview shows is the browser's own rendering of the print layout, in
// this process, with no PDF renderer.
#include <algorithm>

#include "platform/browser/Controller.h"
#include "platform/browser/Json.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

// Finds where each page starts: a line box, a picture or an element kept whole that would
// cross the page's end goes to the next page; a forced break starts a new one.
constexpr wchar_t kPageBreakScript[] =
    LR"JS((() => {
  const H = %HEIGHT%;
  const root = document.body || document.documentElement;
  const top0 = (r) => r.top + scrollY, bottom0 = (r) => r.bottom + scrollY;
  const total = Math.max(document.documentElement.scrollHeight, root.scrollHeight);
  const boxes = [], forced = [];
  const range = document.createRange();
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let n = walker.currentNode; n; n = walker.nextNode()) {
    if (n.nodeType === 3) {
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) if (r.height > 0) boxes.push([top0(r), bottom0(r)]);
      continue;
    }
    const s = getComputedStyle(n);
    if (s.display === 'none') continue;
    const r = n.getBoundingClientRect();
    if (/^(img|svg|video|canvas|iframe|object|embed|hr|tr)$/i.test(n.localName) ||
        s.breakInside === 'avoid' || s.breakInside === 'avoid-page')
      boxes.push([top0(r), bottom0(r)]);
    if (s.breakBefore === 'page' || s.breakBefore === 'always') forced.push(top0(r));
    if (s.breakAfter === 'page' || s.breakAfter === 'always') forced.push(bottom0(r));
  }
  boxes.sort((a, b) => a[0] - b[0]);
  forced.sort((a, b) => a - b);
  const tops = [0];
  for (let top = 0;;) {
    const f = forced.find((y) => y > top + 0.5 && y < top + H);
    if (f === undefined && top + H >= total) break;
    let cut = f !== undefined ? f : top + H;
    for (let moved = f === undefined; moved;) {
      moved = false;
      for (const [a, b] of boxes) {
        if (a >= cut) break;
        if (b > cut + 0.5 && a > top + 0.5 && a < cut) { cut = a; moved = true; }
      }
    }
    top = Math.floor(cut);
    tops.push(top);
  }
  return JSON.stringify(tops);
})())JS";

std::wstring Replaced(std::wstring text, const std::wstring& name, const std::wstring& value) {
    const size_t at = text.find(name);
    if (at != std::wstring::npos) text.replace(at, name.size(), value);
    return text;
}

// Print media at the sheet's printable size for the life of the object.
class PrintMedia {
public:
    PrintMedia(pmb::View* page, const PrintSheet& sheet) : page_(page) {
        std::wstring ignored;
        ok_ = SUCCEEDED(CallMethod(page_, L"Emulation.setEmulatedMedia", L"{\"media\":\"print\"}",
                                   &ignored)) &&
              SUCCEEDED(CallMethod(page_, L"Emulation.setDeviceMetricsOverride",
                                   L"{\"width\":" + std::to_wstring(sheet.areaWidth) +
                                       L",\"height\":" + std::to_wstring(sheet.areaHeight) +
                                       L",\"deviceScaleFactor\":1,\"mobile\":false}",
                                   &ignored));
    }
    ~PrintMedia() {
        std::wstring ignored;
        CallMethod(page_, L"Emulation.clearDeviceMetricsOverride", L"{}", &ignored);
        CallMethod(page_, L"Emulation.setEmulatedMedia", L"{\"media\":\"\"}", &ignored);
    }
    PrintMedia(const PrintMedia&) = delete;
    PrintMedia& operator=(const PrintMedia&) = delete;
    bool ok() const { return ok_; }

private:
    pmb::View* page_;
    bool ok_ = false;
};

}  // namespace

HRESULT View::PrintPagePictures(const PrintSheet& sheet, std::vector<std::string>* pngs) {
    pngs->clear();
    std::shared_ptr<State> state = state_;
    if (!state->page || sheet.areaWidth <= 0 || sheet.areaHeight <= 0) return E_UNEXPECTED;
    PrintMedia media(state->page.Get(), sheet);
    if (!media.ok()) return E_FAIL;
    std::wstring topsJson;
    HRESULT hr = StringResult(
        this, Replaced(kPageBreakScript, L"%HEIGHT%", std::to_wstring(sheet.areaHeight)),
        &topsJson);
    if (FAILED(hr)) return hr;
    const pmb::Json tops = pmb::ParseJson(pmb::ToUtf8(topsJson));
    if (!tops.is_array() || tops.empty()) return E_FAIL;
    for (size_t i = 0; i < tops.size(); ++i) {
        if (!tops[i].is_number()) return E_FAIL;
        const long top = tops[i].get<long>();
        long height = sheet.areaHeight;
        if (i + 1 < tops.size() && tops[i + 1].is_number())
            height = std::min<long>(height, tops[i + 1].get<long>() - top);
        if (height <= 0) continue;
        std::wstring json;
        hr = CallMethod(state->page.Get(), L"Page.captureScreenshot",
                        L"{\"format\":\"png\",\"captureBeyondViewport\":true,\"clip\":{\"x\":0,"
                        L"\"y\":" +
                            std::to_wstring(top) + L",\"width\":" +
                            std::to_wstring(sheet.areaWidth) + L",\"height\":" +
                            std::to_wstring(height) + L",\"scale\":1}}",
                        &json);
        if (FAILED(hr)) return hr;
        const pmb::Json reply = pmb::ParseJson(pmb::ToUtf8(json));
        if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_string())
            return E_FAIL;
        pngs->push_back(pmb::Unbase64(reply["data"].get<std::string>()));
        if (pngs->back().empty()) return E_FAIL;
    }
    return pngs->empty() ? E_FAIL : S_OK;
}

}  // namespace pmv
