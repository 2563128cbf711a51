// The paragraph form after list commands.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "document/MailSession.h"
#include "window/EditorWindow.h"

namespace {

// Replaces every exact tag `from` (any case) by `to`; true when one was replaced.
bool ReplaceTag(std::wstring& html, const wchar_t* from, const wchar_t* to) {
    const size_t length = wcslen(from);
    bool replaced = false;
    for (size_t at = 0; at + length <= html.size();) {
        if (_wcsnicmp(html.c_str() + at, from, length) == 0) {
            html.replace(at, length, to);
            at += wcslen(to);
            replaced = true;
        } else {
            ++at;
        }
    }
    return replaced;
}

}  // namespace

int ConvertParagraphsToDivs(EditorWindow* editor) {
    std::wstring html;
    if (!editor->area) return 0;
    const HRESULT read = editor->area->ReadBody(true, &html);
    // The browser leaves the text of a list it switched off bare in the body, outside any
    // paragraph: it becomes a DIV paragraph as well.
    if (read == kAreaCannot || (SUCCEEDED(read) && _wcsnicmp(html.c_str(), L"<BODY", 5) == 0)) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(L"<div>");
        VARIANT_BOOL done = VARIANT_FALSE;
        const HRESULT hr = editor->area->ExecCommand(L"FormatBlock", false, &value, &done);
        VariantClear(&value);
        return SUCCEEDED(hr) && done == VARIANT_TRUE ? 1 : 0;
    }
    if (FAILED(read) || _wcsnicmp(html.c_str(), L"<P>", 3) != 0) return 0;
    ReplaceTag(html, L"<P>", L"<DIV>");
    ReplaceTag(html, L"</P>", L"</DIV>");
    if (FAILED(editor->area->WriteBody(true, html.c_str()))) return 0;
    // The caret goes to the start of the paragraph that took the old one's place.
    editor->area->PressCaretKey(VK_HOME, false, false);
    return 1;
}
