// Text ranges: the page keeps each range; this object names it by number.
#include "platform/htmlview/ViewState.h"

namespace pmv {

TextRange::TextRange(View* view, int id, unsigned documentSerial)
    : view_(view), id_(id), serial_(documentSerial) {}

TextRange::~TextRange() {
    // The editor asks for ranges often (each selection test makes one): the page must not keep
    // them all for the life of the document.
    if (view_->DocumentSerial() == serial_)
        view_->Post(L"window.__pmvRanges && (window.__pmvRanges[" + std::to_wstring(id_) +
                    L"] = undefined)");
}

namespace {

// The range's page expression, or empty when the document it was made on is gone.
std::wstring RangeOf(View* view, int id, unsigned serial) {
    if (view->DocumentSerial() != serial) return L"";
    return L"window.__pmvRange(" + std::to_wstring(id) + L")";
}

}  // namespace

HRESULT TextRange::GetText(std::wstring* text) {
    if (text == nullptr) return E_POINTER;
    std::wstring range = RangeOf(view_, id_, serial_);
    if (range.empty()) return E_ACCESSDENIED;
    std::wstring json;
    HRESULT hr = view_->Evaluate(range + L".toString()", &json);
    if (FAILED(hr)) return hr;
    return ParseJsonString(json, text) ? S_OK : E_FAIL;
}

HRESULT TextRange::FindText(const wchar_t* text, bool matchCase, bool* found) {
    if (text == nullptr || found == nullptr) return E_INVALIDARG;
    if (RangeOf(view_, id_, serial_).empty()) return E_ACCESSDENIED;
    std::wstring json;
    HRESULT hr = view_->Evaluate(L"window.__pmvFind(" + std::to_wstring(id_) + L", " +
                                     ScriptString(text) + (matchCase ? L", true)" : L", false)"),
                                 &json);
    if (FAILED(hr)) return hr;
    *found = json == L"true";
    return *found ? S_OK : S_FALSE;
}

HRESULT TextRange::Select() {
    std::wstring range = RangeOf(view_, id_, serial_);
    if (range.empty()) return E_ACCESSDENIED;
    return view_->Evaluate(L"(() => { const s = getSelection(); s.removeAllRanges(); s.addRange(" +
                               range + L"); return true; })()",
                           nullptr);
}

HRESULT TextRange::ScrollIntoView(bool alignToTop) {
    std::wstring range = RangeOf(view_, id_, serial_);
    if (range.empty()) return E_ACCESSDENIED;
    return view_->Evaluate(L"(() => { const n = " + range +
                               L".startContainer; const e = n.nodeType === 1 ? n : "
                               L"n.parentElement; if (e) e.scrollIntoView(" +
                               (alignToTop ? L"true" : L"false") + L"); return true; })()",
                           nullptr);
}

}  // namespace pmv
