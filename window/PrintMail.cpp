#include "window/PrintMail.h"

#include <windows.h>

#include "document/PrintCopy.h"
#include "document/PrintWithHeader.h"
#include "process/Clock.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// How long a pending print waits for its copy to load before it prints anyway.
constexpr DWORD kPrintLoadWaitMs = 10000;
constexpr UINT kPrintTimerMs = 1000;
constexpr UINT kPrintCleanupMs = 3000;

}  // namespace

bool PrintPreviewChosen() {
    PrintHeaderSettings viewer{};
    if (!ReadViewerSettings(&viewer)) return false;
    if (viewer.flags & kViewerPreview) return true;
    return (viewer.flags & kViewerPreviewWithShift) && (GetKeyState(VK_SHIFT) & 0x8000);
}

int PrintMail(EditorWindow* editor, bool preview) {
    if (!editor || !editor->area || editor->printState != 0) return 0;
    editor->printPreview = preview;
    PrintHeaderSettings viewer{};
    const bool printHeader =
        ReadViewerSettings(&viewer) && (viewer.flags & kViewerPrintHeader) != 0;
    if (PrintWithHeader(editor, printHeader)) return 1;
    // Printed as it is shown; the state keeps a second request out while the dialog is up.
    editor->printState = 2;
    const HRESULT hr = editor->area->Print(preview, editor->window);
    editor->printState = 0;
    editor->printPreview = false;
    return hr == S_OK ? 1 : 0;
}

void OnPrintTimer(EditorWindow* editor) {
    if (editor->printState != 1) return;
    // The copy is printed once it has loaded, or after the wait even if it has not.
    const bool loading =
        !editor->printCopyLoaded || (editor->area && editor->area->IsBusy());
    if (loading && EditorTicks() - editor->printWaitSince < kPrintLoadWaitMs) {
        ShowPrintWaiting();
        SetTimer(editor->window, kTimerPrint, kPrintTimerMs, nullptr);
        return;
    }
    editor->printState = 2;
    const HRESULT hr =
        editor->area ? editor->area->Print(editor->printPreview, editor->window) : E_FAIL;
    if (hr != S_OK) HostLog(0, "print not done (0x%08lX)", static_cast<unsigned long>(hr));
    SetTimer(editor->window, kTimerPrintCleanup, kPrintCleanupMs, nullptr);
}

void OnPrintCleanupTimer(EditorWindow* editor) {
    // The copy stays while the engine still lays it out or sends it.
    if (editor->printState == 2 && editor->area && editor->area->IsPrinting()) {
        SetTimer(editor->window, kTimerPrintCleanup, kPrintTimerMs, nullptr);
        return;
    }
    EndPrint(editor);
    editor->printPreview = false;
}
