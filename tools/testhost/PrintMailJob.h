// The test host's print run: the sample mail shown in body-only mode, printed through the
// editor's print command with the host's header lines and attachment list to the test printer;
// the print dialog is answered as a user would, and the printed document's path reported.
#pragma once

#include <windows.h>

#include <string>

#include "PmHtmlEditApi.h"

struct PrintJobOptions {
    std::wstring sampleDir;  // header.txt and body.html (UTF-8)
    // The preview instead: opened through the host's print commands, paged, closed, opened
    // again and printed from (tools/testhost/PreviewJob.h).
    bool preview = false;
    std::wstring previewShot;  // PNG of the preview on its first page
};

// Prints "name value" lines; 0 on success, else a non-zero code with a "print_job_error" line.
int RunPrintJob(const PmEditorFunctionTable* table, HWND hostWindow, HMODULE editor,
                const PrintJobOptions& options);
