// bench-print: what printing a 1 MB mail costs against the browser's own print layout. Prints
// "name value" lines:
//   print_vs_pdf       the print command of an editor window (IE-engine view, header pane shown)
//                      from the command until the job is in the system's spooler, the print
//                      dialog answered at once / Page.printToPDF of the same document by a bare
//                      client (goal: at most 1.5)
//   print_ms, bare_pdf_ms   the absolute times of both
// The editor is the test copy of the library (fixtures\seam), whose print entry is the print
// command's. Each figure is the best of several runs; the jobs go to the session's test printer.
#include <windows.h>

#include <objbase.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "BareBrowser.h"
#include "BenchClock.h"
#include "BenchMail.h"
#include "WindowFixture.h"
#include "testhost/DialogDriver.h"
#include "testhost/HostFiles.h"
#include "testhost/TestHost.h"

namespace {

constexpr int kRuns = 5;
constexpr DWORD kWaitMs = 120000;

using SeamPrintFn = int(PMCALL*)(HWND, int);

// The print command with its dialog answered as soon as it shows (OK on the offered printer).
double MeasureEditor(const std::string& body) {
    window_tests::SettingValue engineSetting(L"Engine", 2);
    TestHost host;
    if (!host.LoadEditor(ProgramFolder() + L"fixtures\\seam")) return -1;
    const PmEditorFunctionTable* table = host.Entry();
    auto print =
        reinterpret_cast<SeamPrintFn>(GetProcAddress(host.EditorModule(), "SeamPrintMail"));
    if (!table || !print) return -1;
    ShowWindow(host.ParentWindow(), SW_SHOW);
    HWND window = table->CreateEditorWindow(host.ParentWindow());
    if (!window) return -1;
    table->ShowEditorWindow(window);
    const std::string header =
        "From: a@example.jp\r\nContent-Type: text/html; charset=shift_jis\r\n\r\n";
    if (!table->LoadMailBody(window, header.c_str(), body.c_str(), "", 0)) return -1;
    auto record = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!window_tests::PumpUntil([&] { return record->documentReady; }, kWaitMs)) return -1;
    bool printed = true;
    const double best = bench::Best(kRuns, [&] {
        DialogDriver dialog(1139, [](HWND) { return IDOK; });
        printed = print(window, 0) == 1 && dialog.Done() && printed;
    });
    DestroyWindow(window);
    return printed ? best : -1;
}

double MeasureBare(const std::string& body) {
    auto environment = bench::StartBareEnvironment();
    if (!environment) return -1;
    bench::BarePage page(environment.Get());
    if (!page.ok()) return -1;
    const std::wstring file = MakeTempFolder(L"PmBenchPrint") + L"mail.html";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
    CloseHandle(handle);
    if (!page.NavigateAndWait(L"file:///" + file)) return -1;
    bool ok = true;
    const double best = bench::Best(kRuns, [&] {
        auto done = std::make_shared<HRESULT>(E_PENDING);
        const HRESULT hr = page.view()->CallDevToolsProtocolMethod(
            L"Page.printToPDF", L"{}", [done](HRESULT error, const wchar_t* json) {
                *done = SUCCEEDED(error) && json && wcsstr(json, L"\"data\"") ? S_OK : E_FAIL;
                return S_OK;
            });
        ok = SUCCEEDED(hr) && bench::PumpLayerUntil([&] { return *done != E_PENDING; }, kWaitMs) &&
             *done == S_OK && ok;
    });
    return ok ? best : -1;
}

}  // namespace

int wmain() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::string body = bench::JapaneseMailBody(1024 * 1024);
    const double print = MeasureEditor(body);
    const double pdf = MeasureBare(body);
    CoUninitialize();
    if (print <= 0 || pdf <= 0) {
        printf("error 1\n");
        return 1;
    }
    printf("print_vs_pdf %.2f\n", print / pdf);
    printf("print_ms %.0f\n", print * 1000);
    printf("bare_pdf_ms %.0f\n", pdf * 1000);
    return 0;
}
