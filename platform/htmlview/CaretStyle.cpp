// The caret's computed style and command states in one script: the toolbar reads them after
// every caret move, so they must cost one round trip, not one per question.
#include "platform/browser/Json.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

// Reads the element at the selection's start (inside the body) and answers
// [family, size in px, weight, italic, decoration lines, colour, [states...]].
constexpr wchar_t kCaretStyleScript[] =
    LR"JS(((names) => {
  const s = getSelection();
  if (!s.rangeCount || !document.body) return null;
  let n = s.getRangeAt(0).startContainer;
  if (n.nodeType !== 1) n = n.parentElement;
  if (!n || !document.body.contains(n) && n !== document.body) return null;
  const c = getComputedStyle(n);
  let lines = '';
  for (let e = n; e && e !== document.documentElement; e = e.parentElement)
    lines += ' ' + getComputedStyle(e).textDecorationLine;
  const rgb = (c.color.match(/\d+(\.\d+)?/g) || [0, 0, 0]).map(Number);
  const states = names.map(name => {
    try { return document.queryCommandState(name); } catch (e) { return false; }
  });
  return [c.fontFamily, parseFloat(c.fontSize) || 0, Number(c.fontWeight) || 400,
          c.fontStyle === 'italic' || c.fontStyle === 'oblique', lines,
          [rgb[0] | 0, rgb[1] | 0, rgb[2] | 0], states];
}))JS";

// The first family of a font-family list, without its quotes.
std::wstring FirstFamily(const std::wstring& families) {
    size_t start = families.find_first_not_of(L" ");
    if (start == std::wstring::npos) return L"";
    if (families[start] == L'"' || families[start] == L'\'') {
        const size_t end = families.find(families[start], start + 1);
        return families.substr(start + 1,
                               end == std::wstring::npos ? std::wstring::npos : end - start - 1);
    }
    const size_t end = families.find(L',', start);
    std::wstring face = families.substr(start, end == std::wstring::npos ? end : end - start);
    while (!face.empty() && face.back() == L' ') face.pop_back();
    return face;
}

}  // namespace

HRESULT Document::GetCaretStyle(const std::vector<std::wstring>& stateNames, CaretStyle* style,
                                std::vector<bool>* states) {
    if (style == nullptr || states == nullptr) return E_POINTER;
    pmb::Json names = pmb::Json::array();
    for (const std::wstring& name : stateNames) names.push_back(pmb::ToUtf8(name));
    std::wstring json;
    HRESULT hr = view_->Evaluate(
        std::wstring(kCaretStyleScript) + L"(" + pmb::FromUtf8(names.dump()) + L")", &json);
    if (FAILED(hr)) return hr;
    pmb::Json reply = pmb::ParseJson(pmb::ToUtf8(json));
    if (!reply.is_array() || reply.size() != 7 || !reply[0].is_string() || !reply[6].is_array())
        return E_FAIL;
    style->fontName = FirstFamily(pmb::FromUtf8(reply[0].get<std::string>()));
    // 15 twips make one CSS pixel (1440 twips an inch of 96 pixels).
    style->fontSizeTwips = static_cast<long>(reply[1].get<double>() * 15 + 0.5);
    style->bold = reply[2].get<double>() >= 700;
    style->italic = reply[3].get<bool>();
    const std::string lines = reply[4].is_string() ? reply[4].get<std::string>() : "";
    style->underline = lines.find("underline") != std::string::npos;
    style->strikeOut = lines.find("line-through") != std::string::npos;
    const pmb::Json& rgb = reply[5];
    style->textColor = RGB(rgb[0].get<int>(), rgb[1].get<int>(), rgb[2].get<int>());
    states->clear();
    for (const pmb::Json& state : reply[6])
        states->push_back(state.is_boolean() && state.get<bool>());
    return S_OK;
}

}  // namespace pmv
