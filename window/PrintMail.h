// The print command of the editor window (host ids 125 and 40119): prints the mail shown, in
// body-only mode with the host's header block and attachment list around it.
#pragma once

struct EditorWindow;

// Whether the print command previews: viewer flag bit 26, or bit 27 while Shift is held.
bool PrintPreviewChosen();
// Prints (or previews) the document of the editor window. A request while a print is pending or
// running is not prepared again (0). 1 when the print went to the printer or is pending.
int PrintMail(EditorWindow* editor, bool preview);

// The preview ended: print chose its Print button, which prints as the print command does;
// otherwise the print is over.
void PrintPreviewEnded(EditorWindow* editor, bool print);

// The window's print timers: 104 prints the pending copy once it has loaded, 103 ends the print.
void OnPrintTimer(EditorWindow* editor);
void OnPrintCleanupTimer(EditorWindow* editor);
