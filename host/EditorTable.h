// The editor function table handed to the host, and the engine callbacks block right behind it.
#pragma once

#include "PmHtmlEditApi.h"

struct EditorTables {
    PmEditorFunctionTable table;
    PmEngineCallbacks engineCallbacks;
};

const EditorTables& EditorFunctionTables();
