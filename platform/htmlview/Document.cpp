// The document calls of the view, each one script in the page.
#include "platform/browser/Json.h"
#include "platform/htmlview/PageScripts.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

// The value of a command as the page's execCommand takes it.
std::wstring CommandValue(const VARIANT* value) {
    // A null value becomes undefined, the same as omitting execCommand's value argument.
    if (value == nullptr) return L"undefined";
    switch (value->vt) {
        // Strings pass through ScriptString as quoted script literals, and a null BSTR gives an
        // empty string.
        case VT_BSTR: return value->bstrVal ? ScriptString(value->bstrVal) : L"''";
        case VT_BOOL: return value->boolVal ? L"'true'" : L"'false'";
        // Numbers are passed as quoted strings: an lVal of 42 becomes '42'.
        case VT_I4: return L"'" + std::to_wstring(value->lVal) + L"'";
        case VT_I2: return L"'" + std::to_wstring(value->iVal) + L"'";
        case VT_UI4: return L"'" + std::to_wstring(value->ulVal) + L"'";
        case VT_INT: return L"'" + std::to_wstring(value->intVal) + L"'";
        default: return L"undefined";
    }
}

// The script must yield JSON true or false. The string "unsupported" that Supported produces maps
// to E_INVALIDARG, and anything else maps to E_FAIL.
HRESULT BoolResult(View* view, const std::wstring& script, VARIANT_BOOL* answer) {
    if (answer == nullptr) return E_POINTER;
    std::wstring json;
    HRESULT hr = view->Evaluate(script, &json);
    if (FAILED(hr)) return hr;
    if (json == L"\"unsupported\"") return E_INVALIDARG;
    if (json != L"true" && json != L"false") return E_FAIL;
    *answer = json == L"true" ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Guards a command query: a name the page does not know is an error, as in the IE engine.
std::wstring Supported(const wchar_t* name, const std::wstring& expression) {
    // The name is bound to n as a JSON-quoted literal, and the expression refers to n. For Bold
    // with no value, ExecCommand runs "document.execCommand(n, false, undefined)".
    return L"(() => { const n = " + ScriptString(name) +
           L"; if (!document.queryCommandSupported(n)) return 'unsupported'; return " + expression +
           L"; })()";
}

}  // namespace

HRESULT StringResult(View* view, const std::wstring& script, std::wstring* text) {
    if (text == nullptr) return E_POINTER;
    std::wstring json;
    HRESULT hr = view->Evaluate(script, &json);
    if (FAILED(hr)) return hr;
    // A null from the script, for example when the document has no body, is not a JSON string, so
    // it gives E_FAIL.
    return ParseJsonString(json, text) ? S_OK : E_FAIL;
}

HRESULT Document::GetBodyOuterHtml(std::wstring* html) {
    return StringResult(view_, L"document.body ? document.body.outerHTML : null", html);
}

HRESULT Document::GetBodyInnerHtml(std::wstring* html) {
    return StringResult(view_, L"document.body ? document.body.innerHTML : null", html);
}

HRESULT Document::PutBodyInnerHtml(const wchar_t* html) {
    if (html == nullptr) return E_INVALIDARG;
    std::wstring json;
    HRESULT hr = view_->Evaluate(
        L"document.body ? (document.body.innerHTML = " + ScriptString(html) + L", true) : false",
        &json);
    if (FAILED(hr)) return hr;
    return json == L"true" ? S_OK : E_FAIL;
}

HRESULT Document::PutDesignMode(const wchar_t* mode) {
    if (mode == nullptr) return E_INVALIDARG;
    // The comparison ignores case, so "on" and "OFF" are accepted; any other word gives
    // E_INVALIDARG.
    bool on = _wcsicmp(mode, L"On") == 0;
    if (!on && _wcsicmp(mode, L"Off") != 0) return E_INVALIDARG;
    HRESULT hr = view_->Evaluate(
        on ? L"document.designMode = 'on'" : L"document.designMode = 'off'", nullptr);
    // Turning design mode off returns here; only turning it on goes on to install the URL script.
    if (FAILED(hr) || !on) return hr;
    // URL detection belongs to editing, as in the IE engine: on by default in design mode.
    return view_->Evaluate(kInstallAutoUrlScript, nullptr);
}

HRESULT Document::GetDesignMode(std::wstring* mode) {
    std::wstring raw;
    HRESULT hr = StringResult(view_, L"document.designMode", &raw);
    if (FAILED(hr)) return hr;
    *mode = raw == L"on" ? L"On" : L"Off";
    return S_OK;
}

HRESULT Document::Write(const wchar_t* html) {
    if (html == nullptr) return E_INVALIDARG;
    std::wstring json;
    // document.open replaces the whole document with the written HTML.
    HRESULT hr = view_->Evaluate(L"(() => { document.open(); document.write(" + ScriptString(html) +
                                     L"); document.close(); delete document.__pmvAutoUrl; "
                                     L"return true; })()",
                                 &json);
    if (FAILED(hr)) return hr;
    return json == L"true" ? S_OK : E_FAIL;
}

HRESULT Document::ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value,
                              VARIANT_BOOL* result) {
    if (name == nullptr) return E_INVALIDARG;
    // The IE engine's Delete removes what follows the caret, as the Delete key does; the
    // page's "delete" is the Backspace key's.
    if (_wcsicmp(name, L"Delete") == 0) name = L"forwardDelete";
    // The clipboard commands reach the system's clipboard, not the browser's.
    const bool copy = _wcsicmp(name, L"Copy") == 0;
    const bool cut = _wcsicmp(name, L"Cut") == 0;
    // Copy, Cut and Paste go to the view's clipboard calls instead of the page.
    if (copy || cut || _wcsicmp(name, L"Paste") == 0) {
        const HRESULT done = copy || cut ? view_->CopyToClipboard(cut) : view_->PasteFromClipboard();
        if (FAILED(done)) return done;
        // Only S_OK counts as done: a paste of nothing or of files gives S_FALSE, which reports
        // VARIANT_FALSE while the call still returns S_OK.
        if (result != nullptr) *result = done == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    VARIANT_BOOL answer = VARIANT_FALSE;
    HRESULT hr = BoolResult(
        view_,
        Supported(name, L"document.execCommand(n, " + std::wstring(showUi ? L"true" : L"false") +
                            L", " + CommandValue(value) + L")"),
        &answer);
    // result is left untouched when the query fails.
    if (SUCCEEDED(hr) && result != nullptr) *result = answer;
    return hr;
}

HRESULT Document::QueryCommandState(const wchar_t* name, VARIANT_BOOL* state) {
    if (name == nullptr) return E_INVALIDARG;
    return BoolResult(view_, Supported(name, L"document.queryCommandState(n)"), state);
}

HRESULT Document::QueryCommandEnabled(const wchar_t* name, VARIANT_BOOL* enabled) {
    if (name == nullptr) return E_INVALIDARG;
    return BoolResult(view_, Supported(name, L"document.queryCommandEnabled(n)"), enabled);
}

HRESULT Document::QueryCommandValue(const wchar_t* name, std::wstring* value) {
    if (name == nullptr || value == nullptr) return E_INVALIDARG;
    std::wstring json;
    // Wrapping the value in an object with String() returns any value as a string field. A command
    // whose value is itself "unsupported" still arrives as {"v":"unsupported"}, which keeps it
    // apart from the guard's bare string.
    HRESULT hr =
        view_->Evaluate(Supported(name, L"({ v: String(document.queryCommandValue(n)) })"), &json);
    if (FAILED(hr)) return hr;
    if (json == L"\"unsupported\"") return E_INVALIDARG;
    pmb::Json reply = pmb::ParseJson(pmb::ToUtf8(json));
    if (!reply.is_object() || !reply["v"].is_string()) return E_FAIL;
    *value = pmb::FromUtf8(reply["v"].get<std::string>());
    return S_OK;
}

HRESULT Document::Exec(DWORD commandId, const VARIANT* in) {
    // Only the auto-URL-detect command is handled here.
    if (commandId != kCommandAutoUrlDetectMode) return OLECMDERR_E_NOTSUPPORTED;
    if (in == nullptr || in->vt != VT_BOOL) return E_INVALIDARG;
    // The page flag means off, so a true input stores false.
    return view_->Evaluate(
        in->boolVal ? L"window.__pmvAutoUrlOff = false" : L"window.__pmvAutoUrlOff = true",
        nullptr);
}

HRESULT Document::GetSelectionType(std::wstring* type) {
    return StringResult(view_, kSelectionTypeScript, type);
}

HRESULT Document::CreateRange(std::unique_ptr<TextRange>* range) {
    if (range == nullptr) return E_POINTER;
    // The helper script runs before each range, so window.__pmvRanges is present when the script
    // below pushes onto it.
    HRESULT hr = view_->Evaluate(kRangeHelpersScript, nullptr);
    if (FAILED(hr)) return hr;
    std::wstring json;
    hr = view_->Evaluate(
        LR"JS((() => {
      const s = getSelection();
      let r;
      if (s.rangeCount) r = s.getRangeAt(0).cloneRange();
      else if (document.body) { r = document.createRange(); r.selectNodeContents(document.body); }
      else return -1;
      return window.__pmvRanges.push(r) - 1;
    })())JS",
        &json);
    if (FAILED(hr)) return hr;
    // _wtoi gives 0 for text that is not a number, so an empty reply is checked separately; -1
    // means neither a selection nor a body exists.
    int id = _wtoi(json.c_str());
    if (id < 0 || json.empty() || json == L"-1") return E_FAIL;
    *range = std::make_unique<TextRange>(view_, id, view_->DocumentSerial());
    return S_OK;
}

HRESULT Document::IsCaretVisible(bool* visible) {
    if (visible == nullptr) return E_POINTER;
    std::wstring json;
    HRESULT hr = view_->Evaluate(kCaretScript, &json);
    if (FAILED(hr)) return hr;
    *visible = json != L"null";
    return S_OK;
}

HRESULT Document::ShowCaret() {
    // A caret at the body's start when the document has none; focus brings it on screen.
    HRESULT hr = view_->Evaluate(
        LR"JS((() => {
      const s = getSelection();
      if (s.rangeCount || !document.body) return true;
      const first = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT).nextNode();
      if (first) s.collapse(first, 0); else s.collapse(document.body, 0);
      return true;
    })())JS",
        nullptr);
    // Focus moves only after the script succeeds, and only when the server window lacks it
    // already.
    if (SUCCEEDED(hr) && GetFocus() != view_->ServerWindow()) SetFocus(view_->ServerWindow());
    return hr;
}

HRESULT Document::GetCaretLocation(POINT* clientPoint) {
    if (clientPoint == nullptr) return E_POINTER;
    std::wstring json, inner;
    HRESULT hr = view_->Evaluate(kCaretScript, &json);
    if (FAILED(hr)) return hr;
    // The caret script answers a JSON string that itself holds a two-number array; anything else,
    // such as null, means no caret and gives S_FALSE.
    if (!ParseJsonString(json, &inner)) return S_FALSE;
    pmb::Json place = pmb::ParseJson(pmb::ToUtf8(inner));
    if (!place.is_array() || place.size() != 2) return E_FAIL;
    // Page coordinates are scaled by the zoom and truncated: an x of 100.7 at zoom 1.5 gives 151.
    const double zoom = view_->ZoomFactor();
    clientPoint->x = static_cast<LONG>(place[0].get<double>() * zoom);
    clientPoint->y = static_cast<LONG>(place[1].get<double>() * zoom);
    return S_OK;
}

HRESULT Document::SetUIHandler(IDocHostUIHandler* handler) {
    view_->SetUIHandler(handler);
    return S_OK;
}

}  // namespace pmv
