// The editing command wrapper: one way to run a named editing command ("Bold", "FontName",
// "CreateLink", "undo", ...) on whichever engine the editor window uses.
#pragma once

#include <windows.h>
#include <oleauto.h>

struct EditorWindow;

// Engine library: 0 when the engine accepted the command, 1 otherwise (showUi is not used; only
// a string value is passed on). IE engine: the document's execCommand HRESULT, E_FAIL with a
// diagnostic line when there is no document. result receives the engine's answer. A picture
// named by InsertImage is remembered as the user's own, to be attached on save.
HRESULT ExecEditingCommand(EditorWindow* editor, const wchar_t* name, short showUi,
                           const VARIANT* value, VARIANT_BOOL* result);
// The same with a text value, or none when value is null.
HRESULT ExecEditingCommandText(EditorWindow* editor, const wchar_t* name, const wchar_t* value);
