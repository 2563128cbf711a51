// Public interface of the browser engine library PmHtmleEdgeSub.
//
// EdgeSubEntry hands out the engine function table; every operation on an engine area goes
// through it. Engine handles are opaque; each begins with the signature PM_EDGE_SIGNATURE.
// Strings are UTF-16 unless a name says Ansi. Results: 1 success, 0 failure unless noted.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <stddef.h>
#include <stdint.h>

#include "PmHtmlEditApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// The table always has 48 pointer slots; only the first 40 are assigned and the rest are reserved.
enum { PM_ENGINE_TABLE_VERSION = 1, PM_ENGINE_SLOT_COUNT = 48, PM_ENGINE_USED_SLOTS = 40 };
#define PM_EDGE_SIGNATURE 0x12345678u

typedef void* PmEdgeHandle;

// Slot k, counted from 1 as in the trailing comments, sits at byte 8 + (k - 1) * sizeof(void*).
// With 8-byte pointers, slot 40 is at 8 + 39 * 8 = 320.
typedef struct PmEngineFunctionTable {
    uint32_t size;
    uint32_t version;
    PmEdgeHandle(PMCALL* CreateEdge)(HWND parent);                                         // 1
    void(PMCALL* DestroyEdge)(PmEdgeHandle h);                                             // 2
    int(PMCALL* IsWebViewReady)(PmEdgeHandle h);                                           // 3
    int(PMCALL* WaitWebViewReady)(PmEdgeHandle h);                                         // 4
    int(PMCALL* Navigate)(PmEdgeHandle h, const char* url);                                // 5
    // Returns the last error code of the library, one of the PmEdgeSubError values; slots 27 and
    // 28 give the name and line that go with it.
    uint32_t(PMCALL* GetEdgeSubLastError)(void);                                           // 6
    void(PMCALL* SetEdgeWindowPos)(PmEdgeHandle h, int x, int y, int width, int height);   // 7
    void(PMCALL* SetZoom)(PmEdgeHandle h, int percent);                                    // 8
    int(PMCALL* IsSelecting)(PmEdgeHandle h);                                              // 9
    int(PMCALL* ProcessCommand)(PmEdgeHandle h, int commandId);                            // 10
    int(PMCALL* IsBusy)(PmEdgeHandle h);                                                   // 11
    int(PMCALL* ShowHide)(PmEdgeHandle h, int show);                                       // 12
    int(PMCALL* SimulateInput)(PmEdgeHandle h, UINT message, WPARAM key, LPARAM keyData);  // 13
    int(PMCALL* EnableImageDownload)(PmEdgeHandle h, int enable);                          // 14
    int(PMCALL* ForceOffline)(PmEdgeHandle h, int offline);                                // 15
    int(PMCALL* NavigateW)(PmEdgeHandle h, const wchar_t* url);                            // 16
    BSTR(PMCALL* GetDocumentSourceBSTR)(PmEdgeHandle h);                                   // 17
    int(PMCALL* IsCommandExecuting)(PmEdgeHandle h);                                       // 18
    // This slot takes no handle, so it can be called before any engine area exists. It fills the
    // caller's buffer of size elements.
    int(PMCALL* IsEdgeUseable)(wchar_t* version, int size);                                // 19
    int(PMCALL* NextPrevPage)(PmEdgeHandle h, int next, int smooth);                       // 20
    // Slots 21, 22, 24 and 38 take no handle, so each applies to the whole library rather than to
    // one engine area.
    int(PMCALL* DisableSmoothScroll)(int disable);                                         // 21
    int(PMCALL* SetStyleSheet)(const wchar_t* css);                                        // 22
    int(PMCALL* NavigateAfter)(PmEdgeHandle h, const char* text);                          // 23
    int(PMCALL* SetPagePercent)(int percent);                                              // 24
    int(PMCALL* SetFocusable)(PmEdgeHandle h, int value);                                  // 25
    int(PMCALL* IsScrollUpable)(PmEdgeHandle h);                                           // 26
    const char*(PMCALL* GetLastApiName)(void);                                             // 27
    int(PMCALL* GetLastApiLine)(void);                                                     // 28
    // The context given here is passed back as the first argument of every PmEngineCallbacks entry
    // for this handle.
    int(PMCALL* SetCallbackContext)(PmEdgeHandle h, void* context);                        // 29
    int(PMCALL* ExecFormatCommand)(PmEdgeHandle h, int index, const wchar_t* argument);    // 30
    int(PMCALL* MoveFocus)(PmEdgeHandle h, int reason);                                    // 31
    int(PMCALL* ExecCommandValue)(PmEdgeHandle h, const wchar_t* name,
                                  const wchar_t* value);                       // 32
    int(PMCALL* GetSelectionText)(PmEdgeHandle h, wchar_t* buffer, int size);  // 33
    int(PMCALL* GetFontFaceSize)(PmEdgeHandle h, wchar_t* buffer, int size);   // 34
    int(PMCALL* RestoreSelection)(PmEdgeHandle h);                             // 35
    BSTR(PMCALL* GetBodyInnerHTML)(PmEdgeHandle h);                            // 36
    int(PMCALL* ReplaceBodyInnerHTML)(PmEdgeHandle h, const wchar_t* html);    // 37
    void(PMCALL* SetDetailFlags)(int flags);                                   // 38
    int(PMCALL* InsertHtmlAtCaret)(PmEdgeHandle h, const wchar_t* html);       // 39
    int(PMCALL* InsertTextAtCaret)(PmEdgeHandle h, const wchar_t* text);       // 40
    // 48 - 40 leaves 8 slots, all null.
    void* reserved[PM_ENGINE_SLOT_COUNT - PM_ENGINE_USED_SLOTS];               // 41-48, null
} PmEngineFunctionTable;

// Exports of PmHtmleEdgeSub.
typedef const PmEngineFunctionTable*(PMCALL* PmFnEdgeSubEntry)(const PmHostServices* services,
                                                               const PmEngineCallbacks* callbacks,
                                                               int english);
// Called without any engine handle; it returns 1 on success and 0 on failure like the other
// results.
typedef int(PMCALL* PmFnDeleteEdgeSubData)(void);

// Error codes left in the last error code.
enum PmEdgeSubError {
    // The codes are sparse, so each one must be tested by name against GetEdgeSubLastError's
    // result, never by range.
    PM_EDGE_ERR_NO_APPDATA = 10749,
    PM_EDGE_ERR_KELVARO_FOLDER = 10758,
    PM_EDGE_ERR_DATA_FOLDER = 10771,
    PM_EDGE_ERR_ENVIRONMENT = 10800,
    PM_EDGE_ERR_READY_TIMEOUT = 10915,
    PM_EDGE_ERR_INSERT_TOO_LONG = 12459,
    PM_EDGE_ERR_INSERT_MEMORY = 12478,
    PM_EDGE_ERR_DELETE_NO_FOLDER = 12691,
};

// Viewer command ids of ProcessCommand.
enum PmEdgeCommand {
    // These ids go to ProcessCommand, slot 10, and not to ExecFormatCommand, which takes its own
    // index.
    PM_EDGE_CMD_COPY = 40006,
    PM_EDGE_CMD_SELECT_ALL = 40008,
    PM_EDGE_CMD_FIND = 40013,
    PM_EDGE_CMD_PRINT = 40119,
    PM_EDGE_CMD_COPY_DESELECT = 40440,
};

#ifdef __cplusplus
}  // extern "C"

// The whole table is 8 + 48 * 8 = 392 bytes with 8-byte pointers, or 200 bytes with 4-byte
// pointers.
static_assert(sizeof(PmEngineFunctionTable) == 8 + PM_ENGINE_SLOT_COUNT * sizeof(void*),
              "engine function table layout");
static_assert(offsetof(PmEngineFunctionTable, CreateEdge) == 8, "slot 1 follows the header");
// Slot 40 is the last used slot, so its offset pins down the order of every slot before it.
static_assert(offsetof(PmEngineFunctionTable, InsertTextAtCaret) == 8 + 39 * sizeof(void*),
              "slot 40");
static_assert(offsetof(PmEngineFunctionTable, reserved) == 8 + 40 * sizeof(void*), "slot 41");
#endif
