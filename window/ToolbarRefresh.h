// The toolbar follows the selection (timer 100): the font and formatting at the caret, read from
// the editing area in one go, shown in the name and size boxes and the checked buttons.
#pragma once

#include <windows.h>

#include <vector>

#include "engine/CaretFormat.h"

struct EditorWindow;

// The commands whose on/off state the toolbar and the host menu show (those with the state
// flag, in host menu order), and a format asking for their states.
const std::vector<unsigned>& StateCommands();
CaretFormat StateFormatRequest();
// Reads what the refresh shows; a failed read is passed on and shows nothing.
HRESULT ReadToolbarFormat(EditorWindow* editor, CaretFormat* format);
// Timer 100's work.
void RefreshToolbar(EditorWindow* editor);
