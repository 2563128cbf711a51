// The editor window's own operations: creation and reuse, showing, hiding and closing, layout,
// DPI changes, focus, the caret advance after a load and the clipboard-viewer chain. The slots
// of the editor function table and the window procedure call these.
#pragma once

#include <windows.h>

struct EditorWindow;

// --- creation and life (EditorCreate.cpp, EditorRelease.cpp, EditorSession.cpp) ------------
// Slots 3 and 26: a parked window of this thread from the pool, or a new one; shown. Null when
// the window cannot be made.
HWND CreateEditorFrame(HWND parent, bool bodyOnly);
int ShowEditorFrame(EditorWindow* editor);
int HideEditorFrame(EditorWindow* editor);
int HideEditorFrameToText(EditorWindow* editor, int* column, int* line, int mode);
int CloseEditorFrame(EditorWindow* editor);
int CloseEditorFrameToText(EditorWindow* editor, int* column, int* line, int mode);
int SetEditorBodyOnly(EditorWindow* editor, bool bodyOnly);
// Tears down what belongs to one mail (header pane, toolbar, host objects, print copy), so a
// window can be hidden or parked and start afresh.
void PrepareForPooling(EditorWindow* editor);
// Releases the header objects and destroys the header pane and the toolbar strip.
void TearDownPanes(EditorWindow* editor);
// Frees the record and everything hanging from it; the window must no longer point at it.
void ReleaseEditorRecord(EditorWindow* editor);
// Slot 10 for a window in body-only mode: Tab and Enter offered to the IE-engine view.
int ForwardBodyOnlyKey(EditorWindow* editor, MSG* message);

// --- layout and DPI (EditorLayout.cpp) -------------------------------------------------------
void LayoutEditorWindow(EditorWindow* editor);
// Rescales the layout from editor->dpi to newDpi; the caller has checked that they differ.
void ChangeEditorDpi(EditorWindow* editor, int newDpi);
// (value × newDpi + oldDpi / 2) / oldDpi, the rounding every scaled height uses.
int ScaleForDpi(int value, int newDpi, int oldDpi);

// --- focus and caret (EditorFocus.cpp, CaretAdvance.cpp) ------------------------------------
// The engine's inner window: the "Internet Explorer_Server" descendant, else the
// "Chrome_WidgetWin_0" one (depth first, each window before its children); the window itself
// when it has no child at all; null when it has children but neither.
HWND FindFocusTarget(HWND editorWindow);
// The focus goes back where the user left it: the current header field or the editing area.
void RestoreEditorFocusNow(EditorWindow* editor);
// The keyboard focus is in the editing area of this window's engine.
bool FocusInEditingArea(const EditorWindow* editor);
// Performs the owed caret-right moves; false when it has to be tried again later.
bool TryCaretAdvance(EditorWindow* editor);
// Slot 42.
int PendingCaretMoves(EditorWindow* editor);

// --- clipboard-viewer chain (ClipboardWatch.cpp) --------------------------------------------
void JoinClipboardChain(EditorWindow* editor);
void LeaveClipboardChain(EditorWindow* editor);
// Whether a clipboard notification may run the clipboard check: not within 500 ms of joining
// (joinTick 0 means no join is pending) and only while the host window is active.
bool ClipboardCheckAllowed(DWORD joinTick, DWORD now, bool hostActive);

// --- window procedure handlers --------------------------------------------------------------
LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnEditorCreate(HWND hwnd, const CREATESTRUCTA* create);
LRESULT OnEditorDestroy(HWND hwnd);
LRESULT OnEditorSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT OnEditorSetFocus(HWND hwnd);
LRESULT OnEditorCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT OnEditorTimer(HWND hwnd, UINT_PTR id);
LRESULT OnEditorDpiChangedAfterParent(HWND hwnd);
LRESULT OnEditorDpiChangedAfter(HWND hwnd);
LRESULT OnEditorDrawClipboard(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT OnEditorChangeClipboardChain(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT OnEditorDroppedFileReady(HWND hwnd);
// Timer 102: performs pending caret moves, or re-asserts the current header field's focus.
void RecheckFocus(EditorWindow* editor);
