#include "window/PrintMail.h"

#include <windows.h>

#include "document/PrintCopy.h"
#include "document/PrintWithHeader.h"
#include "process/Clock.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/PrintPreview.h"

namespace {

// How long a pending print waits for its copy to load before it prints anyway.
constexpr DWORD kPrintLoadWaitMs = 10000;
constexpr UINT kPrintTimerMs = 1000;
constexpr UINT kPrintCleanupMs = 3000;

// The preview, or why there is none in the host's log.
HRESULT ShowPreview(EditorWindow* editor) {
    const HRESULT hr = OpenPrintPreview(editor);
    if (FAILED(hr)) HostLog(0, "print preview not shown (0x%08lX)", static_cast<unsigned long>(hr));
    return hr;
}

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
    // Printed as it is shown; the state keeps a second request out while the dialog or the
    // preview is up.
    editor->printState = 2;
    if (preview) {
        const HRESULT shown = ShowPreview(editor);
        if (shown == S_OK) return 1;
        editor->printState = 0;
        editor->printPreview = false;
        return 0;
    }
    const HRESULT hr = editor->area->Print(false, editor->window);
    editor->printState = 0;
    editor->printPreview = false;
    return hr == S_OK ? 1 : 0;
}

void PrintPreviewEnded(EditorWindow* editor, bool print) {
    editor->printPreview = false;
    if (!print) {
        // Over as a print is over: the copy goes and the view returns to the document.
        SetTimer(editor->window, kTimerPrintCleanup, 1, nullptr);
        return;
    }
    // The print goes on as the print command's own: the document shown (the print copy, when
    // there is one) to the printer the user chooses.
    editor->printState = 1;
    editor->printCopyLoaded = true;
    editor->printWaitSince = EditorTicks();
    SetTimer(editor->window, kTimerPrint, 1, nullptr);
}

void OnPrintTimer(EditorWindow* editor) {
    if (editor->printState != 1) return;
    // The copy is printed once it has loaded, or after the wait even if it has not.
    const bool loading = !editor->printCopyLoaded || (editor->area && editor->area->IsBusy());
    if (loading && EditorTicks() - editor->printWaitSince < kPrintLoadWaitMs) {
        ShowPrintWaiting();
        SetTimer(editor->window, kTimerPrint, kPrintTimerMs, nullptr);
        return;
    }
    editor->printState = 2;
    const HRESULT hr = !editor->area          ? E_FAIL
                       : editor->printPreview ? ShowPreview(editor)
                                              : editor->area->Print(false, editor->window);
    if (hr != S_OK) HostLog(0, "print not done (0x%08lX)", static_cast<unsigned long>(hr));
    SetTimer(editor->window, kTimerPrintCleanup, kPrintCleanupMs, nullptr);
}

void OnPrintCleanupTimer(EditorWindow* editor) {
    // The copy stays while the preview shows it or the engine still lays it out or sends it.
    if (editor->printState == 2 &&
        (PrintPreviewOf(editor) || (editor->area && editor->area->IsPrinting()))) {
        SetTimer(editor->window, kTimerPrintCleanup, kPrintTimerMs, nullptr);
        return;
    }
    EndPrint(editor);
    editor->printPreview = false;
}
