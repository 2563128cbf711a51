/*
 * Sends a PDF document to a printer's spooler as one job, on the printer the user picks in the
 * system print dialog. PrintPdfDocument asks ChoosePrinter for a printer name, then hands it with
 * the bytes to SpoolPdfDocument. ChoosePrinter tries PrintDlgExW and falls back to PrintDlgW.
 * DialogResult frees the dialog's DEVMODE and DEVNAMES memory on every path, and PrinterHandle
 * closes the printer on every return.
 */
#include "platform/PrintJob.h"

#include <commdlg.h>
#include <winspool.h>

namespace {

// The dialog's printer choice, freed with the dialog's result.
struct DialogResult {
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
    ~DialogResult() {
        if (devMode) GlobalFree(devMode);
        if (devNames) GlobalFree(devNames);
    }
    std::wstring PrinterName() const {
        if (!devNames) return {};
        const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames));
        if (!names) return {};
        // wDeviceOffset counts characters from the start of DEVNAMES; the name is copied out
        // before the memory is unlocked.
        std::wstring name = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
        GlobalUnlock(devNames);
        return name;
    }
};

class PrinterHandle {
public:
    explicit PrinterHandle(const wchar_t* name) {
        if (!OpenPrinterW(const_cast<wchar_t*>(name), &handle_, nullptr)) handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_) ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

HRESULT LastError() {
    const DWORD error = GetLastError();
    // E_FAIL is used when the failing call left no error code.
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

HRESULT SpoolPdfDocument(const wchar_t* printer, const std::string& pdf, const wchar_t* title,
                         DWORD* job) {
    if (job) *job = 0;
    if (!printer || !*printer || pdf.empty()) return E_INVALIDARG;
    PrinterHandle handle(printer);
    if (!handle.get()) return LastError();
    // The document goes as it is: the queue takes PDF and renders it itself.
    DOC_INFO_1W info{};
    info.pDocName = const_cast<wchar_t*>(title ? title : L"PmHtmlEdit");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    const DWORD id = StartDocPrinterW(handle.get(), 1, reinterpret_cast<BYTE*>(&info));
    if (!id) return LastError();
    size_t at = 0;
    bool ok = StartPagePrinter(handle.get()) != FALSE;
    while (ok && at < pdf.size()) {
        // At most 64 KB go in one call, so 150000 bytes go as 65536, 65536 and 18928.
        const DWORD chunk = static_cast<DWORD>(pdf.size() - at < 65536 ? pdf.size() - at : 65536);
        DWORD written = 0;
        // A write that reports no bytes stops the loop instead of repeating forever.
        ok = WritePrinter(handle.get(), const_cast<char*>(pdf.data() + at), chunk, &written) &&
             written > 0;
        at += written;
    }
    // The error is taken here, before EndPagePrinter can replace it.
    const HRESULT failure = ok ? S_OK : LastError();
    EndPagePrinter(handle.get());
    if (!ok) {
        // On failure the job is aborted rather than ended, so the partial document is dropped.
        AbortPrinter(handle.get());
        return failure;
    }
    if (!EndDocPrinter(handle.get())) return LastError();
    if (job) *job = id;
    return S_OK;
}

namespace {

// The printer the user chooses in the system's print dialog: the current dialog (PrintDlgEx),
// or the classic one where the current one is not offered. S_OK with *printer set, S_FALSE when
// the user cancelled.
HRESULT ChoosePrinter(HWND owner, std::wstring* printer) {
    PRINTDLGEXW current{};
    current.lStructSize = sizeof current;
    current.hwndOwner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    current.Flags =
        PD_NOSELECTION | PD_NOPAGENUMS | PD_NOCURRENTPAGE | PD_USEDEVMODECOPIESANDCOLLATE;
    current.nCopies = 1;
    current.nStartPage = START_PAGE_GENERAL;
    // PrintDlgExW needs an owner window, so without one, and after any failure of it, the classic
    // dialog is used.
    HRESULT hr = current.hwndOwner ? PrintDlgExW(&current) : E_INVALIDARG;
    if (SUCCEEDED(hr)) {
        DialogResult chosen{current.hDevMode, current.hDevNames};
        // Cancel or Apply gives S_FALSE; the dialog's handles are freed either way.
        if (current.dwResultAction != PD_RESULT_PRINT) return S_FALSE;
        *printer = chosen.PrinterName();
        return printer->empty() ? E_FAIL : S_OK;
    }
    PRINTDLGW classic{};
    classic.lStructSize = sizeof classic;
    classic.hwndOwner = owner;
    classic.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    classic.nCopies = 1;
    const BOOL ok = PrintDlgW(&classic);
    DialogResult chosen{classic.hDevMode, classic.hDevNames};
    // PrintDlgW returns false both on cancel and on error; no extended error means the user
    // cancelled.
    if (!ok) return CommDlgExtendedError() == 0 ? S_FALSE : E_FAIL;
    *printer = chosen.PrinterName();
    return printer->empty() ? E_FAIL : S_OK;
}

}  // namespace

HRESULT PrintPdfDocument(HWND owner, const std::string& pdf, const wchar_t* title) {
    std::wstring printer;
    const HRESULT hr = ChoosePrinter(owner, &printer);
    // S_FALSE and errors go back unchanged; only S_OK goes on to spool.
    if (hr != S_OK) return hr;
    DWORD job = 0;
    return SpoolPdfDocument(printer.c_str(), pdf, title, &job);
}
