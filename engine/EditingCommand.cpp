// The editing command wrapper over both engines.
#include "engine/EditingCommand.h"

#include "engine/EditorBrowser.h"
#include "engine/EngineBridge.h"
#include "host/ProcessState.h"
#include "platform/htmlview/HtmlView.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"

// Sends a named command to the engine library when the editor has an instance of it, else to the
// IE view's document; the library path answers 0 when the engine ran the command and 1 otherwise,
// also when no function table is bound.
HRESULT ExecEditingCommand(EditorWindow* editor, const wchar_t* name, short showUi,
                           const VARIANT* value, VARIANT_BOOL* result) {
    if (editor == nullptr || name == nullptr) return E_INVALIDARG;
    if (_wcsicmp(name, L"InsertImage") == 0 && value != nullptr && value->vt == VT_BSTR &&
        value->bstrVal != nullptr) {
        // The editor's own Insert Image: the user chose this picture.
        const int units = static_cast<int>(SysStringLen(value->bstrVal));
        // Room for kEscapeLength bytes per UTF-16 unit; WideToText returns the end of what it
        // wrote, so the resize trims the string to the converted path.
        std::string path(static_cast<size_t>(units) * kEscapeLength, '\0');
        path.resize(WideToText(path.data(), value->bstrVal, units) - path.data());
        RememberUserPicture(editor, path);
    }
    if (editor->edgeInstance != nullptr) {
        const PmEngineFunctionTable* engine = Engine();
        if (engine == nullptr) return 1;
        // Only a BSTR argument reaches the library; any other value, such as an integer font size,
        // goes as a null text.
        const wchar_t* text = value != nullptr && value->vt == VT_BSTR ? value->bstrVal : nullptr;
        return engine->ExecCommandValue(editor->edgeInstance, name, text) ? 0 : 1;
    }
    pmv::Document* document =
        editor->mshtmlView != nullptr ? editor->mshtmlView->GetDocument() : nullptr;
    if (document == nullptr) {
        // No document means the command did not run: a failure, never a silent success.
        HostLog(0, "HtmlEditor: ExecCommand GetDocument() failed");
        return E_FAIL;
    }
    HRESULT hr = document->ExecCommand(name, showUi != 0, value, result);
    char narrowName[128];
    WideToTextBounded(narrowName, name, sizeof narrowName);
    HostLog(0, "HtmlEditor: ExecCommand %s, ret=%lX", narrowName, static_cast<unsigned long>(hr));
    return hr;
}
