// The editor's side of the engine library's callbacks; each receives the editor window record
// the editor set as the instance's callback context.
#pragma once

#include "PmHtmlEditApi.h"

INT_PTR PMCALL EngineUnused(void* context);
INT_PTR PMCALL EngineGotFocus(void* context);
INT_PTR PMCALL EngineNavigationCompleted(void* context);
INT_PTR PMCALL EngineAcceleratorKey(void* context, int message, int virtualKey);
INT_PTR PMCALL EngineMoveFocusRequested(void* context, int reason);
INT_PTR PMCALL EngineClick(void* context, const wchar_t* text);
