// The header fields pane: dialog 129 at the top of a full-mode editor window, one row per header
// (From, Subject, To, Cc, Bcc) with the host's picker button and an edit.
#pragma once

#include <windows.h>

struct EditorWindow;

// Header kinds, also the index into the label table.
enum HeaderKind { kKindFrom = 0, kKindSubject, kKindTo, kKindCc, kKindBcc, kHeaderKindCount };
// "From:", "Subject:", "To:", "Cc:", "Bcc:".
const char* HeaderKindLabel(int kind);

// Creates the pane as a child of the editor window and shows it; null when it cannot be made.
HWND CreateHeaderPane(EditorWindow* editor);
// The editor lets go of its pane (editor->headerPane becomes null): the pane no longer reaches
// the record, and its state goes when its window goes.
void DetachHeaderPane(EditorWindow* editor);
// Fills the rows from editor->headerText (once per loaded mail; nothing in body-only mode).
void FillHeaderPane(EditorWindow* editor);
// Brings the rows up to a new header block (already stored in editor->headerText) without
// changing their order; unfolds Cc/Bcc when the new block has them.
void UpdateHeaderPane(EditorWindow* editor);
// Writes the five fields back into editor->headerText (nothing in body-only mode).
void SyncHeaderFields(EditorWindow* editor);
// Slot 10 in full mode: the header and editing-area keys. Non-zero when the message was used.
int PreTranslateHeaderKey(EditorWindow* editor, MSG* message);
// Shift+Tab from the engine library's content: the focus goes to the last enabled field. False
// when the window shows no header fields.
bool FocusLastHeaderField(EditorWindow* editor);
// Timers 108 (Tab) and 109 (Shift+Tab): the engine library's own Tab handling.
void HandleEngineTab(EditorWindow* editor, bool shift);
