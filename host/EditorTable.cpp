// The 48 slots the host drives the editor through. Each slot that takes an editor window checks
// the window's record first and returns its failure value, without a message, when it is wrong.
#include "host/EditorTable.h"

#include "document/MailSession.h"
#include "document/TextToHtml.h"
#include "document/DroppedFiles.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "platform/Barrier.h"
#include "settings/SettingsSheet.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EngineCallbacks.h"
#include "window/HeaderPane.h"
#include "window/HostCommands.h"

extern "C" int PMCALL GetHtmlEditorVersion();

namespace {

// barrier::Run gets each slot's name and, where the slot returns a value, a default of that type;
// here the fourth field of the module's file version is the build, 0 when the version cannot be
// read.
int PMCALL GetHtmlEditorBuild() {
    return barrier::Run("GetHtmlEditorBuild", int{}, [&]() -> int {
        FileVersion v = ReadModuleFileVersion(LibraryInstance());
        return v.valid ? v.fourth : 0;
    });
}

int PMCALL ShowEditorWindow(HWND hwnd) {
    return barrier::Run("ShowEditorWindow", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ShowEditorFrame(editor) : 0;
    });
}

int PMCALL HideEditorWindow(HWND hwnd) {
    return barrier::Run("HideEditorWindow", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? HideEditorFrame(editor) : 0;
    });
}

// caretMoves is handed on unchanged; a wrong window gives 0 as in the other slots.
int PMCALL LoadMailBody(HWND hwnd, const char* header, const char* body, const char* folder,
                        int caretMoves) {
    return barrier::Run("LoadMailBody", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::LoadMailBody(editor, header, body, folder, caretMoves) : 0;
    });
}

// A handle that names no editor window leaves the host's buffer as it was.
int PMCALL GetMailHtml(HWND hwnd, char* output, int capacity, const char* folder) {
    return barrier::Run("GetMailHtml", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::GetMailHtml(editor, output, capacity, folder) : 0;
    });
}

// The record only validates the window; FindFocusTarget gets the host's window handle itself.
HWND PMCALL GetEngineWindow(HWND hwnd) {
    return barrier::Run("GetEngineWindow", HWND{}, [&]() -> HWND {
        return EditorFromWindow(hwnd) ? FindFocusTarget(hwnd) : nullptr;
    });
}

// The three text conversions share TextToHtml and differ only in the page or fragment form and in
// detected or marked links.
int PMCALL ConvertTextToHtmlPage(const char* text, char* out, int size, int charset) {
    return barrier::Run("ConvertTextToHtmlPage", int{}, [&]() -> int {
        return TextToHtml(text, out, size, charset, kHtmlPage, kLinkDetected);
    });
}
int PMCALL PreTranslateEditorMessage(HWND hwnd, MSG* message) {
    return barrier::Run("PreTranslateEditorMessage", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // An invisible editor window gives 0, the same as a wrong one; a visible one routes the
        // key by its bodyOnly flag.
        if (!editor || !IsWindowVisible(hwnd)) return 0;
        return editor->bodyOnly ? ForwardBodyOnlyKey(editor, message)
                                : PreTranslateHeaderKey(editor, message);
    });
}

// The first argument is ignored and no editor window is needed: the row alone picks the name.
int PMCALL GetHostCommandName(int, int row, char* buffer, int size) {
    return barrier::Run("GetHostCommandName", int{},
                        [&]() -> int { return CopyHostCommandName(row, buffer, size); });
}

int PMCALL ExecHostCommand(HWND hwnd, int row) {
    return barrier::Run("ExecHostCommand", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? RunHostRow(editor, row) : 0;
    });
}

int PMCALL BuildCommandMenu(HWND hwnd, HMENU menu, int firstId) {
    return barrier::Run("BuildCommandMenu", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? UpdateHostMenu(editor, menu, firstId) : 0;
    });
}

int PMCALL ExecEditorCommand(HWND hwnd, int commandId) {
    return barrier::Run("ExecEditorCommand", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        if (!editor) return 0;
        // Each command id that reaches a valid editor is logged before it runs.
        HostLog(0, "HtmlEditor: ExecCommand %u", static_cast<unsigned>(commandId));
        return RunHostEditCommand(editor, static_cast<unsigned>(commandId));
    });
}

int PMCALL SetMailHeaders(HWND hwnd, const char* header, const char* folder) {
    return barrier::Run("SetMailHeaders", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::SetMailHeaders(editor, header, folder) : 0;
    });
}
int PMCALL GetMailHeader(HWND hwnd, char* output, int capacity) {
    return barrier::Run("GetMailHeader", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::GetMailHeader(editor, output, capacity) : 0;
    });
}
int PMCALL CloseEditorWindow(HWND hwnd) {
    return barrier::Run("CloseEditorWindow", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? CloseEditorFrame(editor) : 0;
    });
}
// The two create slots differ only in the flag passed to CreateEditorFrame.
HWND PMCALL CreateEditorWindow(HWND parent) {
    return barrier::Run("CreateEditorWindow", HWND{},
                        [&]() -> HWND { return CreateEditorFrame(parent, false); });
}
HWND PMCALL CreateEditorWindowBare(HWND parent) {
    return barrier::Run("CreateEditorWindowBare", HWND{},
                        [&]() -> HWND { return CreateEditorFrame(parent, true); });
}
int PMCALL ShowSettingsDialog(HWND parent) {
    return barrier::Run("ShowSettingsDialog", int{},
                        [&]() -> int { return ShowSettingsSheet(parent, kSheetGeneral); });
}

void* PMCALL InvalidateCommandMenu(HWND hwnd) {
    return barrier::Run("InvalidateCommandMenu", static_cast<void*>(nullptr), [&]() -> void* {
        if (EditorWindow* editor = EditorFromWindow(hwnd)) {
            // Marks the record with renameHostMenu and hands back the record itself.
            editor->renameHostMenu = true;
            return editor;
        }
        // Without a live record the host still gets the user data it would have seen.
        return hwnd ? reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
    });
}

// Gives 1 for every call.
int PMCALL QueryStatusFlag() { return 1; }
// The sheet's result is not the host's business here.
int PMCALL ShowVersionPage(HWND parent) {
    // Always 1, whatever the sheet did.
    barrier::Run("ShowVersionPage", [&] { ShowSettingsSheet(parent, kSheetVersion); });
    return 1;
}

int PMCALL PreSaveMail(HWND hwnd) {
    return barrier::Run("PreSaveMail", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // Without an editor the slot logs the pre-save line itself and returns 1; a valid editor's
        // answer comes from PreSaveMail.
        if (!editor) {
            HostLog(0, "HtmlEditor: PreSaveMail");
            return 1;
        }
        return ::PreSaveMail(editor);
    });
}

int PMCALL ConvertTextToHtmlPart(const char* text, char* out, int size, int charset) {
    return barrier::Run("ConvertTextToHtmlPart", int{}, [&]() -> int {
        return TextToHtml(text, out, size, charset, kHtmlFragment, kLinkDetected);
    });
}
int PMCALL ReplaceMail(HWND hwnd, const char* header, const char* body, const char* folder) {
    return barrier::Run("ReplaceMail", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::ReplaceMail(editor, header, body, folder) : 0;
    });
}
// The host's text goes to InsertTextAtCaret as the host passed it.
int PMCALL InsertText(HWND hwnd, const char* text) {
    return barrier::Run("InsertText", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? InsertTextAtCaret(editor, text) : 0;
    });
}
// The viewable and reuse slots read the current Settings on each call, cast to int.
int PMCALL GetInlineViewable() {
    return barrier::Run("GetInlineViewable", int{},
                        [&]() -> int { return static_cast<int>(Settings().inlineViewable); });
}
int PMCALL GetSentViewable() {
    return barrier::Run("GetSentViewable", int{},
                        [&]() -> int { return static_cast<int>(Settings().sentViewable); });
}

int PMCALL GetBareMode(HWND hwnd) {
    return barrier::Run("GetBareMode", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // 1 only for a valid editor in body-only mode; 0 for a wrong window as well.
        return editor ? (editor->bodyOnly ? 1 : 0) : 0;
    });
}

int PMCALL HasSelection(HWND hwnd) {
    return barrier::Run("HasSelection", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        if (!editor) return 0;
        // A valid editor with no area counts as having no selection.
        return editor->area && editor->area->HasSelection() ? 1 : 0;
    });
}

void* PMCALL GetEditorObject(HWND hwnd) {
    return barrier::Run("GetEditorObject", static_cast<void*>(nullptr), [&]() -> void* {
        // No record check: the window's user data comes back for any handle.
        return reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    });
}

// The no-op slot does nothing and QuerySupported always answers 1.
void PMCALL NoOperation() {}
int PMCALL QuerySupported() { return 1; }
int PMCALL GetReuseWindow() {
    return barrier::Run("GetReuseWindow", int{},
                        [&]() -> int { return static_cast<int>(Settings().reuseWindow); });
}
int PMCALL SetBareMode(HWND hwnd, int on) {
    return barrier::Run("SetBareMode", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // Any nonzero on turns body-only mode on.
        return editor ? SetEditorBodyOnly(editor, on != 0) : 0;
    });
}
int PMCALL InsertImage(HWND hwnd, const char* path) {
    return barrier::Run("InsertImage", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? ::InsertImage(editor, path) : 0;
    });
}
int PMCALL FindText(HWND hwnd, const char* text) {
    return barrier::Run("FindText", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? FindTextInMail(editor, text) : 0;
    });
}
int PMCALL IsEngineBusy(HWND hwnd) {
    return barrier::Run("IsEngineBusy", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // 0 when the window, its record or its area is missing.
        return editor && editor->area && editor->area->IsBusy() ? 1 : 0;
    });
}

int PMCALL NotifyDpiChangedAfter(HWND hwnd, int newDpi) {
    return barrier::Run("NotifyDpiChangedAfter", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        if (!editor) return 0;
        // Logs the old, the new and the window's current DPI before comparing.
        HostLog(0, "HtmlEditor: NotifyDpiChangedAfter %u --> %u %u",
                static_cast<unsigned>(editor->dpi), static_cast<unsigned>(newDpi),
                static_cast<unsigned>(WindowDpi(reinterpret_cast<uintptr_t>(hwnd))));
        // Example: a record at 96 with newDpi 144 changes and returns 1; a second call with 144
        // returns 0 and changes nothing.
        if (newDpi == editor->dpi) return 0;
        ChangeEditorDpi(editor, newDpi);
        return 1;
    });
}

int PMCALL HideEditorWindowToText(HWND hwnd, int* column, int* line, int mode) {
    return barrier::Run("HideEditorWindowToText", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // column, line and mode go to the frame code unchanged, for it to fill or read.
        return editor ? HideEditorFrameToText(editor, column, line, mode) : 0;
    });
}
int PMCALL CloseEditorWindowToText(HWND hwnd, int* column, int* line, int mode) {
    return barrier::Run("CloseEditorWindowToText", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? CloseEditorFrameToText(editor, column, line, mode) : 0;
    });
}
int PMCALL GetPendingCaretMoves(HWND hwnd) {
    return barrier::Run("GetPendingCaretMoves", int{}, [&]() -> int {
        EditorWindow* editor = EditorFromWindow(hwnd);
        return editor ? PendingCaretMoves(editor) : 0;
    });
}
void PMCALL RestoreEditorFocus(HWND hwnd) {
    barrier::Run("RestoreEditorFocus", [&] {
        EditorWindow* editor = EditorFromWindow(hwnd);
        // Acts only after altKeyFocus was set; the flag is cleared before restoring, so a repeated
        // call does nothing.
        if (!editor || !editor->altKeyFocus) return;
        editor->altKeyFocus = false;
        RestoreEditorFocusNow(editor);
    });
}
int PMCALL ConvertTextToHtmlPartLinks1(const char* text, char* out, int size, int charset) {
    return barrier::Run("ConvertTextToHtmlPartLinks1", int{}, [&]() -> int {
        return TextToHtml(text, out, size, charset, kHtmlFragment, kLinkMarked);
    });
}

// The first block starts with its own size and version, then the slots in struct order, ending in
// four null entries; the second block lists the engine callbacks in order, with OnFileDropped
// seventh. Aggregate initialization places each entry by its position, so reordering the list
// changes which function the host reaches at a given slot.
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
     EngineMoveFocusRequested, EngineClick, OnFileDropped},
};

}  // namespace

// Every call returns the same static tables, built once at load.
const EditorTables& EditorFunctionTables() { return kTables; }
