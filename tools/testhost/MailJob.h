// The test host's whole-mail run: a sample mail (header block, HTML body and its pictures) put
// into a mail folder of the host, loaded into an editor window, edited as a user would (a word
// made bold, a picture deleted, lines formatted through the toolbar, the colour menu, the size
// box and the hyperlink dialog, a line of text added, a picture inserted), saved through the
// slots, with a picture of the window before and after.
#pragma once

#include <windows.h>

#include <string>

#include "PmHtmlEditApi.h"

struct MailJobOptions {
    std::wstring sampleDir;  // header.txt, body.html (UTF-8), the pictures, inserted-stamp.png
    std::wstring savedHeader;
    std::wstring savedHtml;
    std::wstring shotBefore;
    std::wstring shotAfter;
    std::wstring colourMenuShot;  // the text colour menu open while a colour is picked
};

// Prints "name value" lines; 0 on success, else a non-zero code with a "mail_job_error" line.
int RunMailJob(const PmEditorFunctionTable* table, HWND hostWindow, const MailJobOptions& options);
