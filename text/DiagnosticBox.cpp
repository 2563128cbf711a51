/*
 * Shows error messages as boxes owned by the active window. The wide format is turned into text,
 * filled in with bounded printf, then widened again for MessageBoxW.
 */
#include "text/DiagnosticBox.h"

#include <stdarg.h>

#include "text/BoundedFormat.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

int TextMessageBox(HWND owner, const char* text, const char* /*ignored*/, UINT style) {
    WIDETEXT wide(text);
    return MessageBoxW(owner, wide, nullptr, style);
}

void ShowDiagnostic(const wchar_t* format, ...) {
    char textFormat[512];
    WideToTextBounded(textFormat, format, sizeof textFormat);
    char message[1024];
    va_list args;
    va_start(args, format);
    // A message longer than 1024 bytes is cut rather than overrunning the buffer.
    BoundedVPrintf(message, sizeof message, textFormat, args);
    va_end(args);
    TextMessageBox(GetActiveWindow(), message, nullptr, MB_SYSTEMMODAL | MB_ICONERROR);
}
