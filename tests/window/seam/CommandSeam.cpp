// Ways into the editing command wrapper and the editing area's document for the session tests,
// built only into the test copy of the editor library: the toolbar and menu commands that reach
// the wrapper from a host are wired elsewhere, and a host never reads the live document.
#include <windows.h>

#include <oleauto.h>

#include "PmHtmlEditApi.h"
#include "window/EditingCommand.h"
#include "platform/Barrier.h"
#include "window/EditorWindow.h"
#include "window/ToolbarRefresh.h"
#include "SeamFormat.h"

extern "C" {

// Runs the named command on the window's editing area, with a string value when one is given;
// the wrapper's answer, or E_INVALIDARG for a window that is no editor window.
long PMCALL SeamEditingCommand(HWND window, const wchar_t* name, const wchar_t* value) {
    EditorWindow* editor = EditorFromWindow(window);
    if (!editor || !name) return E_INVALIDARG;
    return ExecEditingCommandText(editor, name, value);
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

// The format at the caret exactly as the toolbar's refresh reads it: 1, or 0 when the read
// failed (a window that is no editor window, no document, an engine that did not answer).
int PMCALL SeamToolbarFormat(HWND window, SeamFormat* out) {
    return barrier::Run("SeamToolbarFormat", 0, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(window);
        CaretFormat format;
        if (!editor || !out || FAILED(ReadToolbarFormat(editor, &format))) return 0;
        *out = SeamFormat{};
        out->noFont = format.noFont;
        out->hasFace = format.hasFace;
        lstrcpynW(out->face, format.face.c_str(), 64);
        out->points = format.points;
        out->hasStyle = format.hasStyle;
        out->bold = format.bold;
        out->italic = format.italic;
        out->underline = format.underline;
        out->strikeout = format.strikeout;
        for (size_t i = 0; i < 9; ++i) out->states[i] = i < format.states.size() ? format.states[i] : -1;
        return 1;
    });
}

}  // extern "C"
