// The 48 slots the host drives the editor through. Each slot that takes an editor window checks
// the window's record first and returns its failure value, without a message, when it is wrong.
// Slots whose work belongs to the editor window, the document and the settings are answered
// here with their failure values until those parts of the editor take them over.
#include "host/EditorTable.h"

#include "document/TextToHtml.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
#include "host/SystemInfo.h"
#include "window/EditorWindow.h"

extern "C" int PMCALL GetHtmlEditorVersion();

namespace {

int PMCALL GetHtmlEditorBuild() {
    FileVersion v = ReadModuleFileVersion(LibraryInstance());
    return v.valid ? v.fourth : 0;
}

// Window, document and settings slots: until an editor window can exist, no handle can name a
// live record, so each answers its failure value.
int PMCALL ShowEditorWindow(HWND) { return 0; }
int PMCALL HideEditorWindow(HWND) { return 0; }
int PMCALL LoadMailBody(HWND hwnd, const char*, const char*, const char*, int) { return 0; }
int PMCALL GetMailHtml(HWND, char*, int, const char*) { return 0; }

struct ClassSearch {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchClass(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ClassSearch*>(param);
    wchar_t name[64];
    if (GetClassNameW(child, name, 64) && lstrcmpW(name, search->className) == 0) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND FindDescendantOfClass(HWND parent, const wchar_t* className) {
    ClassSearch search{className, nullptr};
    EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND PMCALL GetEngineWindow(HWND hwnd) {
    if (!EditorFromWindow(hwnd)) return nullptr;
    if (HWND ie = FindDescendantOfClass(hwnd, L"Internet Explorer_Server")) return ie;
    if (HWND edge = FindDescendantOfClass(hwnd, L"Chrome_WidgetWin_0")) return edge;
    return GetWindow(hwnd, GW_CHILD) == nullptr ? hwnd : nullptr;
}

int PMCALL ConvertTextToHtmlPage(const char* text, char* out, int size, int charset) {
    return TextToHtml(text, out, size, charset, kHtmlPage, kLinkDetected);
}
int PMCALL PreTranslateEditorMessage(HWND, MSG*) { return 0; }

int PMCALL GetHostCommandName(int, int row, char*, int) {
    // The host menu has 19 rows; anything past them leaves the caller's buffer alone.
    if (row >= 19 || row < 0) return 0;
    return 0;
}

int PMCALL ExecHostCommand(HWND, int) { return 0; }
int PMCALL BuildCommandMenu(HWND, HMENU, int) { return 0; }

int PMCALL ExecEditorCommand(HWND hwnd, int commandId) {
    if (!EditorFromWindow(hwnd)) return 0;
    HostLog(0, "HtmlEditor: ExecCommand %u", static_cast<unsigned>(commandId));
    return 0;
}

int PMCALL SetMailHeaders(HWND hwnd, const char*, const char*) { return 0; }
int PMCALL GetMailHeader(HWND, char*, int) { return 0; }
int PMCALL CloseEditorWindow(HWND) { return 0; }
HWND PMCALL CreateEditorWindow(HWND) { return nullptr; }
HWND PMCALL CreateEditorWindowBare(HWND) { return nullptr; }
int PMCALL ShowSettingsDialog(HWND) { return 0; }

void* PMCALL InvalidateCommandMenu(HWND hwnd) {
    if (EditorWindow* editor = EditorFromWindow(hwnd)) {
        editor->renameHostMenu = true;
        return editor;
    }
    // Without a live record the host still gets the user data it would have seen.
    return hwnd ? reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

int PMCALL QueryStatusFlag() { return 1; }
int PMCALL ShowVersionPage(HWND) { return 1; }

int PMCALL PreSaveMail(HWND hwnd) {
    HostLog(0, "HtmlEditor: PreSaveMail");
    return 1;
}

int PMCALL ConvertTextToHtmlPart(const char* text, char* out, int size, int charset) {
    return TextToHtml(text, out, size, charset, kHtmlFragment, kLinkDetected);
}
int PMCALL ReplaceMail(HWND hwnd, const char*, const char*, const char*) { return 0; }
int PMCALL InsertText(HWND, const char*) { return 0; }
int PMCALL GetInlineViewable() { return static_cast<int>(Settings().inlineViewable); }
int PMCALL GetSentViewable() { return static_cast<int>(Settings().sentViewable); }

int PMCALL GetBareMode(HWND hwnd) {
    EditorWindow* editor = EditorFromWindow(hwnd);
    return editor ? (editor->bodyOnly ? 1 : 0) : 0;
}

int PMCALL HasSelection(HWND) { return 0; }

void* PMCALL GetEditorObject(HWND hwnd) {
    return reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void PMCALL NoOperation() {}
int PMCALL QuerySupported() { return 1; }
int PMCALL GetReuseWindow() { return static_cast<int>(Settings().reuseWindow); }
int PMCALL SetBareMode(HWND, int) { return 0; }
int PMCALL InsertImage(HWND, const char*) { return 0; }
int PMCALL FindText(HWND, const char*) { return 0; }
int PMCALL IsEngineBusy(HWND) { return 0; }

int PMCALL NotifyDpiChangedAfter(HWND, int) { return 0; }

int PMCALL HideEditorWindowToText(HWND hwnd, int*, int*, int) { return 0; }
int PMCALL CloseEditorWindowToText(HWND hwnd, int* column, int* line, int) {
    if (!EditorFromWindow(hwnd)) return 0;
    if (column) *column = -1;
    if (line) *line = -1;
    return 0;
}
int PMCALL GetPendingCaretMoves(HWND) { return 0; }
void PMCALL RestoreEditorFocus(HWND) {}
int PMCALL ConvertTextToHtmlPartLinks1(const char* text, char* out, int size, int charset) {
    return TextToHtml(text, out, size, charset, kHtmlFragment, kLinkMarked);
}

// Engine callbacks: the engine library calls these with the editor window record as context.
INT_PTR PMCALL EngineUnused(void*) { return 0; }
INT_PTR PMCALL EngineGotFocus(void*) { return 0; }
INT_PTR PMCALL EngineNavigationCompleted(void*) { return 0; }
INT_PTR PMCALL EngineAcceleratorKey(void*, int, int) { return 0; }
INT_PTR PMCALL EngineMoveFocusRequested(void*, int) { return 0; }
INT_PTR PMCALL EngineClick(void*, const wchar_t*) { return 0; }
INT_PTR PMCALL EngineFileDropped(void*, const wchar_t*) { return 0; }

const EditorTables kTables = {
    {
        sizeof(PmEditorFunctionTable),
        PM_EDITOR_TABLE_VERSION,
        GetHtmlEditorVersion,
        GetHtmlEditorBuild,
        CreateEditorWindow,
        ShowEditorWindow,
        HideEditorWindow,
        LoadMailBody,
        GetMailHtml,
        GetEngineWindow,
        ConvertTextToHtmlPage,
        PreTranslateEditorMessage,
        GetHostCommandName,
        ExecHostCommand,
        BuildCommandMenu,
        ExecEditorCommand,
        SetMailHeaders,
        GetMailHeader,
        CloseEditorWindow,
        ShowSettingsDialog,
        InvalidateCommandMenu,
        QueryStatusFlag,
        ShowVersionPage,
        PreSaveMail,
        ConvertTextToHtmlPart,
        ReplaceMail,
        InsertText,
        CreateEditorWindowBare,
        GetInlineViewable,
        GetSentViewable,
        GetBareMode,
        HasSelection,
        GetEditorObject,
        NoOperation,
        QuerySupported,
        GetReuseWindow,
        SetBareMode,
        InsertImage,
        FindText,
        IsEngineBusy,
        NotifyDpiChangedAfter,
        HideEditorWindowToText,
        CloseEditorWindowToText,
        GetPendingCaretMoves,
        RestoreEditorFocus,
        ConvertTextToHtmlPartLinks1,
        {nullptr, nullptr, nullptr, nullptr},
    },
    {EngineUnused, EngineGotFocus, EngineNavigationCompleted, EngineAcceleratorKey,
     EngineMoveFocusRequested, EngineClick, EngineFileDropped},
};

}  // namespace

const EditorTables& EditorFunctionTables() { return kTables; }
