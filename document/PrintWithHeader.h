// Printing a mail shown in body-only mode with the host's header lines above it and its
// attachment list below it: the view goes to a print copy of the document while it prints.
#pragma once

#include <string>

struct EditorWindow;

// Writes the print copy and sends the view to it; the window's print timer prints it. 1 when the
// print is pending, 0 when the caller prints the view as it is. printHeader: bit 16 of the
// viewer flags (false when they cannot be read).
int PrintWithHeader(EditorWindow* editor, bool printHeader);
// Tells the user through the host's status line that the print waits for its document.
void ShowPrintWaiting();
// The print is over: the copy goes and the view returns to the document.
void EndPrint(EditorWindow* editor);
