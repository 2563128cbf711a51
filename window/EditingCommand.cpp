// The editing command wrapper: one named command of whichever engine draws the editing area.
#include "window/EditingCommand.h"

#include "engine/EditingArea.h"
#include "process/ProcessState.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"

HRESULT ExecEditingCommand(EditorWindow* editor, const wchar_t* name, short showUi,
                           const VARIANT* value, VARIANT_BOOL* result) {
    if (editor == nullptr || name == nullptr) return E_INVALIDARG;
    if (_wcsicmp(name, L"InsertImage") == 0 && value != nullptr && value->vt == VT_BSTR &&
        value->bstrVal != nullptr) {
        // The editor's own Insert Image: the user chose this picture.
        const int units = static_cast<int>(SysStringLen(value->bstrVal));
        std::string path(static_cast<size_t>(units) * kEscapeLength, '\0');
        path.resize(WideToText(path.data(), value->bstrVal, units) - path.data());
        RememberUserPicture(editor, path);
    }
    if (!editor->area) {
        // No editing area means the command did not run: a failure, never a silent success.
        HostLog(0, "HtmlEditor: ExecCommand GetDocument() failed");
        return E_FAIL;
    }
    return editor->area->ExecCommand(name, showUi != 0, value, result);
}

HRESULT ExecEditingCommandText(EditorWindow* editor, const wchar_t* name, const wchar_t* value) {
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
