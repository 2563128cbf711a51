// Public interface between the mail client and the HTML editor add-in.
//
// One calling convention serves every export, every editor slot, every host service and every
// engine callback: PMCALL. Texts are zero-terminated extended Shift_JIS unless a name says Wide.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#define PMCALL __stdcall

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------
// Host services block: 8 bytes the editor never reads, then 107 function pointers.
// ---------------------------------------------------------------------------------------------
enum { PM_HOST_SERVICE_COUNT = 107 };

typedef struct PmHostServices {
    uint8_t reserved[8];
    void* entries[PM_HOST_SERVICE_COUNT];
} PmHostServices;

// Entry k sits at byte 8 + k * sizeof(void*). The names follow the 64-bit offsets (0x038 = entry
// 6).
enum PmHostServiceIndex {
    PmSvcGetHostModule = 6,           // 0x038 () -> HMODULE
    PmSvcGetOwnerWindow = 7,          // 0x040 () -> HWND
    PmSvcGetBaseFolder = 8,           // 0x048 (char* buffer, int size 260)
    PmSvcShowOpenFileDialog = 12,     // 0x068 (HWND, char* buffer, int size, title, filter) -> int
    PmSvcBeginModal = 28,             // 0x0E8 ()
    PmSvcEndModal = 29,               // 0x0F0 ()
    PmSvcSetStatusText = 30,          // 0x0F8 (text)
    PmSvcWriteLog = 31,               // 0x100 (text, call-site number)
    PmSvcGetHostVersion = 32,         // 0x108 () -> int
    PmSvcAttachListCombo = 33,        // 0x110 (HWND)
    PmSvcAttachFontCombo = 34,        // 0x118 (HWND)
    PmSvcIsUrlChar = 38,              // 0x138 (int byte) -> int
    PmSvcIsMailAddressChar = 39,      // 0x140 (int byte) -> int
    PmSvcFilterEditorKey = 41,        // 0x150 (editor window object, MSG*) -> int
    PmSvcGetHeaderOrder = 42,         // 0x158 (char* buffer, int size 512)
    PmSvcGetOverwriteMode = 43,       // 0x160 () -> int
    PmSvcAddAttach = 44,              // 0x168 (path) -> int
    PmSvcSetModified = 45,            // 0x170 (int 0 header / 1 body)
    PmSvcCreateAddressHelper = 46,    // 0x178 (HWND edit) -> void*
    PmSvcReleaseAddressHelper = 47,   // 0x180 (void*)
    PmSvcShowHeaderPicker = 48,       // 0x188 (label, int x, int y)
    PmSvcOpenUrl = 49,                // 0x190 (address)
    PmSvcQueryHostOption = 50,        // 0x198 (int 1 or 2) -> int
    PmSvcOnTempFileWritten = 52,      // 0x1A8 () optional
    PmSvcRemoveAttachments = 53,      // 0x1B0 (const char** paths, int count) optional
    PmSvcAttachEditControl = 56,      // 0x1C8 (HWND) optional
    PmSvcGetHeaderFont = 57,          // 0x1D0 () -> HFONT optional
    PmSvcGetPaneFont = 76,            // 0x268 (HWND pane) -> HFONT optional
    PmSvcNotifyAddressFocus = 78,     // 0x278 (int 0 got / 1 lost) optional
    PmSvcRewriteAttachPath = 79,      // 0x280 (char* buffer, int size 260) optional
    PmSvcReportFatalError = 83,       // 0x2A0 (text) optional, engine library only
    PmSvcLookupHostAccelerator = 86,  // 0x2B8 (HWND host, int key, int -1) -> int optional
};

typedef HMODULE(PMCALL* PmFnGetHostModule)(void);
typedef HWND(PMCALL* PmFnGetOwnerWindow)(void);
typedef void(PMCALL* PmFnGetBaseFolder)(char* buffer, int size);
typedef int(PMCALL* PmFnShowOpenFileDialog)(HWND owner, char* buffer, int size, const char* title,
                                            const char* filter);
typedef void(PMCALL* PmFnVoid)(void);
typedef void(PMCALL* PmFnSetStatusText)(const char* text);
typedef void(PMCALL* PmFnWriteLog)(const char* text, int callSite);
typedef int(PMCALL* PmFnGetHostVersion)(void);
typedef void(PMCALL* PmFnAttachWindow)(HWND window);
typedef int(PMCALL* PmFnCharClass)(int byte);
typedef int(PMCALL* PmFnFilterEditorKey)(void* editorObject, MSG* message);
typedef void(PMCALL* PmFnGetHeaderOrder)(char* buffer, int size);
typedef int(PMCALL* PmFnGetOverwriteMode)(void);
typedef int(PMCALL* PmFnAddAttach)(const char* path);
typedef void(PMCALL* PmFnSetModified)(int what);
typedef void*(PMCALL* PmFnCreateAddressHelper)(HWND edit);
typedef void(PMCALL* PmFnReleaseAddressHelper)(void* helper);
typedef void(PMCALL* PmFnShowHeaderPicker)(const char* label, int x, int y);
typedef void(PMCALL* PmFnOpenUrl)(const char* address);
typedef int(PMCALL* PmFnQueryHostOption)(int which);
typedef void(PMCALL* PmFnRemoveAttachments)(const char** paths, int count);
typedef HFONT(PMCALL* PmFnGetHeaderFont)(void);
typedef HFONT(PMCALL* PmFnGetPaneFont)(HWND pane);
typedef void(PMCALL* PmFnNotifyAddressFocus)(int lost);
typedef void(PMCALL* PmFnRewriteAttachPath)(char* buffer, int size);
typedef void(PMCALL* PmFnReportFatalError)(const char* text);
typedef int(PMCALL* PmFnLookupHostAccelerator)(HWND host, int key, int minusOne);

// ---------------------------------------------------------------------------------------------
// Host language record passed to NotifyPellimorInfo.
// ---------------------------------------------------------------------------------------------
typedef struct PmHostLanguageInfo {
    uint32_t reserved;  // never read by the editor
    uint32_t english;   // non-zero: the host runs with English texts
} PmHostLanguageInfo;

// ---------------------------------------------------------------------------------------------
// Messages the editor sends to the host window (the editor window's parent).
// ---------------------------------------------------------------------------------------------
enum {
    PM_MSG_HOST_DROPPED_FILES = WM_USER + 508,       // 0x5FC: lParam the dropped-file list
    PM_MSG_HOST_FILE_GROUP_DROPPED = WM_USER + 578,  // 0x642: wParam the group, lParam the data
};

// ---------------------------------------------------------------------------------------------
// Engine callbacks block: seven entries, each receiving the instance's callback context first.
// ---------------------------------------------------------------------------------------------
typedef INT_PTR(PMCALL* PmCbUnused)(void* context);
typedef INT_PTR(PMCALL* PmCbGotFocus)(void* context);
typedef INT_PTR(PMCALL* PmCbNavigationCompleted)(void* context);
typedef INT_PTR(PMCALL* PmCbAcceleratorKey)(void* context, int message, int virtualKey);
typedef INT_PTR(PMCALL* PmCbMoveFocusRequested)(void* context, int reason);
typedef INT_PTR(PMCALL* PmCbClick)(void* context, const wchar_t* text);
typedef INT_PTR(PMCALL* PmCbFileDropped)(void* context, const wchar_t* dropText);

typedef struct PmEngineCallbacks {
    PmCbUnused unused;
    PmCbGotFocus OnGotFocus;
    PmCbNavigationCompleted OnNavigationCompleted;
    PmCbAcceleratorKey OnAcceleratorKey;
    PmCbMoveFocusRequested OnMoveFocusRequested;
    PmCbClick OnClick;
    PmCbFileDropped OnFileDropped;
} PmEngineCallbacks;

// ---------------------------------------------------------------------------------------------
// Editor function table returned by HtmlEditorEntry: {u32 size, u32 version 2} and 48 slots.
// ---------------------------------------------------------------------------------------------
enum { PM_EDITOR_TABLE_VERSION = 2, PM_EDITOR_SLOT_COUNT = 48 };

typedef struct PmEditorFunctionTable {
    uint32_t size;
    uint32_t version;
    int(PMCALL* GetHtmlEditorVersion)(void);        // 1
    int(PMCALL* GetHtmlEditorBuild)(void);          // 2
    HWND(PMCALL* CreateEditorWindow)(HWND parent);  // 3
    int(PMCALL* ShowEditorWindow)(HWND hwnd);       // 4
    int(PMCALL* HideEditorWindow)(HWND hwnd);       // 5
    int(PMCALL* LoadMailBody)(HWND hwnd, const char* header, const char* body, const char* folder,
                              int caretMoves);                                               // 6
    int(PMCALL* GetMailHtml)(HWND hwnd, char* buffer, int size, const char* folder);         // 7
    HWND(PMCALL* GetEngineWindow)(HWND hwnd);                                                // 8
    int(PMCALL* ConvertTextToHtmlPage)(const char* text, char* out, int size, int charset);  // 9
    int(PMCALL* PreTranslateEditorMessage)(HWND hwnd, MSG* message);                         // 10
    int(PMCALL* GetHostCommandName)(int ignored, int row, char* buffer, int size);           // 11
    int(PMCALL* ExecHostCommand)(HWND hwnd, int index);                                      // 12
    int(PMCALL* BuildCommandMenu)(HWND hwnd, HMENU menu, int itemId);                        // 13
    int(PMCALL* ExecEditorCommand)(HWND hwnd, int commandId);                                // 14
    int(PMCALL* SetMailHeaders)(HWND hwnd, const char* header, const char* folder);          // 15
    int(PMCALL* GetMailHeader)(HWND hwnd, char* buffer, int size);                           // 16
    int(PMCALL* CloseEditorWindow)(HWND hwnd);                                               // 17
    int(PMCALL* ShowSettingsDialog)(HWND parent);                                            // 18
    void*(PMCALL* InvalidateCommandMenu)(HWND hwnd);                                         // 19
    int(PMCALL* QueryStatusFlag)(void);                                                      // 20
    int(PMCALL* ShowVersionPage)(HWND parent);                                               // 21
    int(PMCALL* PreSaveMail)(HWND hwnd);                                                     // 22
    int(PMCALL* ConvertTextToHtmlPart)(const char* text, char* out, int size, int charset);  // 23
    int(PMCALL* ReplaceMail)(HWND hwnd, const char* header, const char* body,
                             const char* folder);                                       // 24
    int(PMCALL* InsertText)(HWND hwnd, const char* text);                               // 25
    HWND(PMCALL* CreateEditorWindowBare)(HWND parent);                                  // 26
    int(PMCALL* GetInlineViewable)(void);                                               // 27
    int(PMCALL* GetSentViewable)(void);                                                 // 28
    int(PMCALL* GetBareMode)(HWND hwnd);                                                // 29
    int(PMCALL* HasSelection)(HWND hwnd);                                               // 30
    void*(PMCALL* GetEditorObject)(HWND hwnd);                                          // 31
    void(PMCALL* NoOperation)(void);                                                    // 32
    int(PMCALL* QuerySupported)(void);                                                  // 33
    int(PMCALL* GetReuseWindow)(void);                                                  // 34
    int(PMCALL* SetBareMode)(HWND hwnd, int on);                                        // 35
    int(PMCALL* InsertImage)(HWND hwnd, const char* path);                              // 36
    int(PMCALL* FindText)(HWND hwnd, const char* text);                                 // 37
    int(PMCALL* IsEngineBusy)(HWND hwnd);                                               // 38
    int(PMCALL* NotifyDpiChangedAfter)(HWND hwnd, int newDpi);                          // 39
    int(PMCALL* HideEditorWindowToText)(HWND hwnd, int* column, int* line, int mode);   // 40
    int(PMCALL* CloseEditorWindowToText)(HWND hwnd, int* column, int* line, int mode);  // 41
    int(PMCALL* GetPendingCaretMoves)(HWND hwnd);                                       // 42
    void(PMCALL* RestoreEditorFocus)(HWND hwnd);                                        // 43
    int(PMCALL* ConvertTextToHtmlPartLinks1)(const char* text, char* out, int size,
                                             int charset);  // 44
    void* reserved[4];                                      // 45-48
} PmEditorFunctionTable;

// Exports of PmHtmlEdit.
typedef const PmEditorFunctionTable*(PMCALL* PmFnHtmlEditorEntry)(const PmHostServices* services);
typedef int(PMCALL* PmFnGetHtmlEditorVersion)(void);
typedef INT_PTR(PMCALL* PmFnNotifyPellimorInfo)(const PmHostLanguageInfo* info);

// Export of the host's module, looked up by name: the plain-text rendering of an HTML document
// (both extended Shift_JIS), valid until the next call; null on failure.
typedef const char*(PMCALL* PmFnHtmlToPlainText)(const char* html);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(PmHostServices) == 8 + PM_HOST_SERVICE_COUNT * sizeof(void*),
              "host services block layout");
static_assert(sizeof(PmEditorFunctionTable) == 8 + PM_EDITOR_SLOT_COUNT * sizeof(void*),
              "editor function table layout");
static_assert(sizeof(PmEngineCallbacks) == 7 * sizeof(void*), "engine callbacks block layout");
#endif
