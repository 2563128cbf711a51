// Ways into printing for the print tests and the test host, built only into the test copy of the
// editor library: a host reaches the print command through its command ids.
#include <windows.h>

#include "PmHtmlEditApi.h"
#include "document/PrintWithHeader.h"
#include "platform/Barrier.h"
#include "window/EditorWindow.h"
#include "window/PrintMail.h"

extern "C" {

// The print command on the window: 1 when printed or pending, 0 when not, -1 for a window that
// is no editor window.
int PMCALL SeamPrintMail(HWND window, int preview) {
    return barrier::Run("SeamPrintMail", -1, [&] {
        EditorWindow* editor = EditorFromWindow(window);
        return editor ? PrintMail(editor, preview != 0) : -1;
    });
}

// Only the preparation of a print with header block: PrintWithHeader's answer.
int PMCALL SeamPrintWithHeader(HWND window, int printHeader) {
    return barrier::Run("SeamPrintWithHeader", -1, [&] {
        EditorWindow* editor = EditorFromWindow(window);
        return editor ? PrintWithHeader(editor, printHeader != 0) : -1;
    });
}

}  // extern "C"
