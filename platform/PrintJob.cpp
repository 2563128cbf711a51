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
        const DWORD chunk = static_cast<DWORD>(pdf.size() - at < 65536 ? pdf.size() - at : 65536);
        DWORD written = 0;
        ok = WritePrinter(handle.get(), const_cast<char*>(pdf.data() + at), chunk, &written) &&
             written > 0;
        at += written;
    }
    const HRESULT failure = ok ? S_OK : LastError();
    EndPagePrinter(handle.get());
    if (!ok) {
        AbortPrinter(handle.get());
        return failure;
    }
    if (!EndDocPrinter(handle.get())) return LastError();
    if (job) *job = id;
    return S_OK;
}

HRESULT PrintPdfDocument(HWND owner, const std::string& pdf, const wchar_t* title) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    dialog.nCopies = 1;
    if (!PrintDlgW(&dialog)) {
        DialogResult discard{dialog.hDevMode, dialog.hDevNames};
        return CommDlgExtendedError() == 0 ? S_FALSE : E_FAIL;
    }
    DialogResult chosen{dialog.hDevMode, dialog.hDevNames};
    const std::wstring printer = chosen.PrinterName();
    DWORD job = 0;
    return SpoolPdfDocument(printer.c_str(), pdf, title, &job);
}
