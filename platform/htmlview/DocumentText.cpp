// The document calls that read and replace parts of the document's source: the whole tree, the
// caret's element, text at the caret and the charset.
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

HRESULT EvaluateTrue(View* view, const std::wstring& script) {
    std::wstring json;
    HRESULT hr = view->Evaluate(script, &json);
    if (FAILED(hr)) return hr;
    return json == L"true" ? S_OK : E_FAIL;
}

// The element the caret stands in, inside the body; null otherwise.
constexpr wchar_t kCaretElement[] =
    LR"JS(
      const s = getSelection();
      if (!s.rangeCount || !document.body) return null;
      let n = s.getRangeAt(0).startContainer;
      if (n.nodeType !== 1) n = n.parentElement;
      if (!n || !document.body.contains(n)) return null;)JS";

}  // namespace

HRESULT Document::GetTopOuterHtml(std::wstring* html) {
    return StringResult(view_,
                        LR"JS((() => {
      let e = document.body;
      if (!e) return null;
      while (e.parentElement) e = e.parentElement;
      return e.outerHTML;
    })())JS",
                        html);
}

HRESULT Document::GetCaretElementOuterHtml(std::wstring* html) {
    return StringResult(
        view_, std::wstring(L"(() => {") + kCaretElement + L" return n.outerHTML; })()", html);
}

HRESULT Document::PutCaretElementOuterHtml(const wchar_t* html) {
    if (html == nullptr) return E_INVALIDARG;
    // The body itself cannot be replaced through outerHTML; its content is.
    return EvaluateTrue(view_, std::wstring(L"(() => { const h = ") + ScriptString(html) + L";" +
                                   kCaretElement +
                                   L" if (n === document.body) {"
                                   L" const t = document.createElement('template');"
                                   L" t.innerHTML = h; const b = t.content.querySelector('body');"
                                   L" n.innerHTML = b ? b.innerHTML : h; }"
                                   L" else n.outerHTML = h; return true; })()");
}

HRESULT Document::InsertTextAtCaret(const wchar_t* text) {
    if (text == nullptr) return E_INVALIDARG;
    return EvaluateTrue(view_,
                        L"(() => { const s = getSelection();"
                        L" if (!s.rangeCount || !document.body) return false;"
                        L" const r = s.getRangeAt(0);"
                        L" if (!document.body.contains(r.startContainer)) return false;"
                        L" const t = document.createTextNode(" +
                            ScriptString(text) +
                            L"); r.deleteContents(); r.insertNode(t);"
                            // Inside the text, not beside it: a caret there has a place on
                            // screen that clicks and later commands find again.
                            L" s.collapse(t, t.length); return true; })()");
}

HRESULT Document::GetCharset(std::wstring* charset) {
    return StringResult(view_, L"window.__pmvCharset || document.characterSet.toLowerCase()",
                        charset);
}

HRESULT Document::PutCharset(const wchar_t* charset) {
    if (charset == nullptr) return E_INVALIDARG;
    // The page cannot change the encoding it was read with; the document keeps the name, as the
    // IE document's property does, for whoever asks next.
    return EvaluateTrue(view_, L"(window.__pmvCharset = " + ScriptString(charset) + L", true)");
}

}  // namespace pmv
