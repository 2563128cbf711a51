// The process's pool of hidden editor windows kept for reuse: 32 entries, touched only under a
// process-wide lock that is waited for at most 1000 ms. A parked window is handed back only to
// the thread that owns it.
#pragma once

#include <windows.h>

struct EditorWindow;

inline constexpr int kEditorPoolSize = 32;

// Takes a parked window of the calling thread out of the pool, clearing entries whose window
// is gone on the way. Null when none fits or the lock could not be had.
EditorWindow* TakePooledEditor();
// Parks the record: appended while fewer than 32 entries were ever used, else into the first
// empty entry. False when every entry holds a window.
bool ParkEditor(EditorWindow* editor);
// Clears the entry that holds the record, if any.
void ForgetPooledEditor(const EditorWindow* editor);
