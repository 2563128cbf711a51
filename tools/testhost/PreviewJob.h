// The test host's print preview run: the mail shown in body-only mode is previewed through the
// host's print commands as a user previews it. Viewer flag bit 26 and command 125 open the
// preview, which is paged forward and back and closed; bit 27 with Shift held and command 40119
// open it again, and its Print button prints to the test printer (the print dialog answered as
// a user would). Prints "name value" lines: preview_pages, preview_labels, preview_next_differs,
// preview_back_same, preview_jobs_after_close, new_jobs, print_dialogs, printed_pdf.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "PmHtmlEditApi.h"

// A body long enough for several printed pages: the sample's body with paragraphs added.
std::string LongMailBody(const std::string& body);

// 0 on success, else a non-zero code with a "print_job_error" line. shot: a PNG of the preview
// on its first page, when not empty. bodyHtml reads the body the editing area shows.
int RunPreviewJob(const PmEditorFunctionTable* table, HWND window, const std::wstring& shot,
                  const std::function<std::wstring()>& bodyHtml);
