// Ways into the editing command wrapper and the editing area's document for the session tests,
// built only into the test copy of the editor library: the toolbar and menu commands that reach
// the wrapper from a host are wired elsewhere, and a host never reads the live document.
#include <windows.h>

#include <oleauto.h>

#include "PmHtmlEditApi.h"
#include "window/EditingCommand.h"
#include "platform/Barrier.h"
#include "window/EditorWindow.h"

extern "C" {

// Runs the named command on the window's editing area, with a string value when one is given;
// the wrapper's answer, or E_INVALIDARG for a window that is no editor window.
long PMCALL SeamEditingCommand(HWND window, const wchar_t* name, const wchar_t* value) {
    EditorWindow* editor = EditorFromWindow(window);
    if (!editor || !name) return E_INVALIDARG;
    VARIANT argument;
    VariantInit(&argument);
    if (value) {
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(value);
        if (!argument.bstrVal) return E_OUTOFMEMORY;
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = ExecEditingCommand(editor, name, 0, value ? &argument : nullptr, &done);
    VariantClear(&argument);
    return hr;
}

// The body of the window's document as its editing area holds it now, read without changing
// it; the caller frees the text with SysFreeString. Null when there is no document to read.
BSTR PMCALL SeamBodyHtml(HWND window) {
    return barrier::Run("SeamBodyHtml", static_cast<BSTR>(nullptr), [&]() -> BSTR {
        EditorWindow* editor = EditorFromWindow(window);
        std::wstring html;
        if (!editor || !editor->area || FAILED(editor->area->ReadBody(false, &html)))
            return nullptr;
        return SysAllocStringLen(html.data(), static_cast<UINT>(html.size()));
    });
}

}  // extern "C"
