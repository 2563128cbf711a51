// Printing a laid-out document as a user of Windows prints: the system's print dialog chooses the
// printer, and the document goes to that printer's spooler as one job.
#pragma once

#include <windows.h>

#include <string>

// Shows the print dialog owned by owner and sends pdf (a PDF document) to the chosen printer as a
// job named title. S_OK when the job is in the spooler, S_FALSE when the user cancelled, an
// error otherwise.
HRESULT PrintPdfDocument(HWND owner, const std::string& pdf, const wchar_t* title);

// Sends pdf to the printer named printer as a job named title; the job's id in *job.
HRESULT SpoolPdfDocument(const wchar_t* printer, const std::string& pdf, const wchar_t* title,
                         DWORD* job);
