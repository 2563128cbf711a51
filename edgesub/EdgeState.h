// The library's process-wide state: one copy per loaded library, shared by every engine handle
// and never locked (everything runs on the thread that owns the instances).
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "PmHtmleEdgeSubApi.h"

namespace edgesub {

struct EdgeProcess {
    PmHostServices services{};      // the client's block
    PmEngineCallbacks callbacks{};  // the client's callbacks
    int32_t english = 0;            // nonzero: user-visible texts in English
    uint32_t lastError = 0;         // read and cleared by GetEdgeSubLastError
    const char* lastApi = nullptr;  // name of the last table operation 1-26
    int32_t marker = 0;             // progress checkpoint, for diagnostics only
    int32_t detailFlags = 0;        // bit value 4: design mode after each load
    int32_t smoothScrollOff = 0;    // nonzero: scroll scripts never animate
    int32_t pagePercent = 90;       // page-scroll step, 20..100
    std::wstring styleSheetScript;  // adds the client's style sheet after each load
    bool haveStyleSheet = false;
    HINSTANCE moduleInstance = nullptr;
};

EdgeProcess& State();

constexpr int32_t kDetailDesignMode = 4;
// How long a read of the whole document may take before it is given up (as long as a view's
// start may).
constexpr DWORD kDocumentReadPatienceMs = 30000;

inline void SetLastErrorCode(uint32_t code) { State().lastError = code; }
inline void Mark(int32_t marker) { State().marker = marker; }

// The owner of the library's message boxes, from the client's services (null when absent).
HWND MessageOwner();
// "HTML Mail Editor" or its Japanese form, by the English flag.
const wchar_t* BoxCaption();
// Shows one of the library's user-facing boxes with the error icon.
void ShowErrorBox(const wchar_t* english, const wchar_t* japanese);

// Reports the runtime library's invalid-argument calls to the client and the user.
void InstallInvalidParameterHandler();

}  // namespace edgesub
