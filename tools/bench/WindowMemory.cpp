/*
 * Measures how much browser memory each editor window adds on Engine 1 and Engine 2 and on a bare
 * layer client, and prints per-window slopes and their ratios to the bare one. EditorSeries opens
 * eight editor windows in a test host, loads the sample mail into each, and after each one records
 * the settled PSS of the browsers started since it began; BareSeries does the same with plain
 * pages navigated to the HTML file the last editor handed to its engine. The last editor run's
 * host stays alive through the bare series, since that file is in its folder, and a finished
 * series ends its own browsers.
 */
#include "WindowMemory.h"

#include <windows.h>

#include <stdio.h>

#include <memory>
#include <vector>

#include "BareBrowser.h"
#include "BrowserMemory.h"
#include "WindowFixture.h"
#include "platform/browser/ProgramStart.h"
#include "testhost/EditWindowJob.h"
#include "testhost/HostFiles.h"
#include "testhost/HostMail.h"
#include "testhost/TestHost.h"
#include "window/EditorWindow.h"

namespace bench {

namespace {

constexpr int kWindows = 8;
constexpr DWORD kReadyDeadlineMs = 60000;
constexpr DWORD kSamplePauseMs = 400;
const char* const kPictures[] = {"sakura.png", "tower.png"};

// PSS after 1..8 windows, in megabytes, and whether every reading settled.
struct Series {
    std::vector<double> mb;
    std::vector<int> processes;
    bool settled = true;
    // The least-squares slope of PSS over the window count: every reading counts, so one
    // reading caught during a collection moves the figure less than a difference of two would.
    double PerWindow() const {
        // With mb = 100, 110, 120: n = 3, sx = 6, sy = 330, sxx = 14, sxy = 680, so (2040 - 1980)
        // / (42 - 36) = 10 MB per window.
        const double n = static_cast<double>(mb.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < mb.size(); ++i) {
            const double x = static_cast<double>(i + 1);
            sx += x, sy += mb[i], sxx += x * x, sxy += x * mb[i];
        }
        return (n * sxy - sx * sy) / (n * sxx - sx * sx);
    }
};

void Pause() { PumpFor(kSamplePauseMs); }

// The sample mail in the host's "Mail\Sample" folder with its pictures, as the mail client
// would hand it over.
bool PutMail(const std::wstring& sampleDir, std::string* header, std::string* body) {
    HostMail& mail = CurrentMail();
    mail.folder = "Mail\\Sample";
    const std::wstring base = TestHost::Current().BaseFolder();
    // One level at a time, since CreateDirectoryW makes only the last folder of a path; folders
    // that already exist are left as they are.
    CreateDirectoryW((base + L"Mail").c_str(), nullptr);
    CreateDirectoryW((base + L"Mail\\Sample").c_str(), nullptr);
    CreateDirectoryW((base + L"Mail\\Sample\\Attach").c_str(), nullptr);
    *header = MailTextOfUtf8(ReadFileBytes(sampleDir + L"header.txt"));
    for (const char* picture : kPictures) {
        const std::wstring name = Wide932(picture);
        // A picture that cannot be copied fails the whole mail; each copied one gets an X-Attach
        // line relative to the mail folder.
        if (!CopyFileW((sampleDir + name).c_str(),
                       (base + L"Mail\\Sample\\Attach\\" + name).c_str(), FALSE))
            return false;
        *header += std::string("X-Attach: Attach\\") + picture + "\r\n";
    }
    *header += "\r\n";
    // The header with its closing blank line goes to the host's mail state; the body is handed
    // back only through *body.
    mail.header = *header;
    *body = MailTextOfUtf8(ReadFileBytes(sampleDir + L"body.html"));
    return !body->empty();
}

bool WaitMailReady(const PmEditorFunctionTable* table, HWND window) {
    const DWORD start = GetTickCount();
    for (;;) {
        auto* record = static_cast<EditorWindow*>(table->GetEditorObject(window));
        // Ready means the document finished loading and the engine reports not busy; polled every
        // 20 ms for up to 60 s.
        if (record && record->documentReady && table->IsEngineBusy(window) == 0) return true;
        if (GetTickCount() - start >= kReadyDeadlineMs) return false;
        PumpFor(20);
    }
}

// Waits until the browsers have closed (their id files are gone); ends those left by their id,
// and only while the id still names a browser.
void EndBrowsers(const std::set<DWORD>& browsers) {
    const DWORD start = GetTickCount();
    auto alive = [&] {
        const std::set<DWORD> now = RecordedBrowsers();
        for (DWORD id : browsers)
            if (now.count(id)) return true;
        return false;
    };
    while (alive() && GetTickCount() - start < 20000) PumpFor(50);
    for (DWORD id : browsers) {
        const std::string cmdline =
            ReadFileBytes(L"Z:\\proc\\" + std::to_wstring(id) + L"\\cmdline");
        // An id whose /proc command line lacks the text "chrom" is left alone; a process that
        // already ended reads as empty and is skipped.
        if (cmdline.find("chrom") != std::string::npos) pmb::KillUnixProcess(id);
    }
}

// The editor with the Engine setting, 1..8 windows each with the mail loaded. The host is
// handed back alive (its windows closed, its browsers ended) so that the mail file stays.
bool EditorSeries(DWORD engine, const std::wstring& sampleDir, Series* series,
                  std::unique_ptr<TestHost>* keptHost) {
    window_tests::SettingValue setting(L"Engine", engine);
    auto host = std::make_unique<TestHost>();
    if (!host->LoadEditor()) return false;
    const PmEditorFunctionTable* table = host->Entry();
    if (!table) return false;
    HWND parent = host->ParentWindow();
    ShowWindow(parent, SW_SHOW);
    CurrentMail().table = table;
    std::string header, body;
    if (!PutMail(sampleDir, &header, &body)) return false;
    // Browsers running before the first window are never measured or ended.
    const std::set<DWORD> before = RecordedBrowsers();
    std::set<DWORD> mine;
    std::vector<HWND> windows;
    bool ok = true;
    for (int i = 0; i < kWindows && ok; ++i) {
        HWND window = table->CreateEditorWindow(parent);
        ok = window != nullptr &&
             lstrcmpA(EditingAreaKind(table, window), engine == 2 ? "ie" : "engine") == 0;
        if (!ok) break;
        windows.push_back(window);
        CurrentMail().editor = window;
        RECT client{};
        GetClientRect(parent, &client);
        MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
        table->ShowEditorWindow(window);
        ok = table->LoadMailBody(window, header.c_str(), body.c_str(), "Mail\\Sample", 0) &&
             WaitMailReady(table, window);
        if (!ok) break;
        // Browsers new since the start are gathered after each window, as a later window may start
        // one more; earlier ones stay in the set.
        for (DWORD id : RecordedBrowsers())
            if (!before.count(id)) mine.insert(id);
        bool settled = false;
        int processes = 0;
        series->mb.push_back(SettledPssMb(mine, Pause, &settled, &processes));
        series->processes.push_back(processes);
        series->settled = series->settled && settled;
    }
    // Windows are closed and browsers ended even after a failure, before the result is judged.
    for (HWND window : windows) DestroyWindow(window);
    PumpFor(100);
    EndBrowsers(mine);
    // Only a full series with at least one new browser hands the host back; otherwise it is
    // destroyed here.
    if (!ok || mine.empty()) return false;
    *keptHost = std::move(host);
    return true;
}

// A bare client in a browser of its own: 1..8 plain pages navigated to the mail file.
bool BareSeries(const std::wstring& mailFile, Series* series) {
    const std::set<DWORD> before = RecordedBrowsers();
    auto environment = StartBareEnvironment();
    if (!environment) return false;
    std::set<DWORD> mine;
    std::vector<std::unique_ptr<BarePage>> pages;
    for (int i = 0; i < kWindows; ++i) {
        // Every page shares the one environment; a page that fails to open or load ends the series
        // at once.
        pages.push_back(std::make_unique<BarePage>(environment.Get()));
        if (!pages.back()->ok() || !pages.back()->NavigateAndWait(mailFile)) return false;
        for (DWORD id : RecordedBrowsers())
            if (!before.count(id)) mine.insert(id);
        bool settled = false;
        int processes = 0;
        series->mb.push_back(SettledPssMb(mine, Pause, &settled, &processes));
        series->processes.push_back(processes);
        series->settled = series->settled && settled;
    }
    // Pages go before the environment they were made from, then the browsers they started are
    // ended.
    pages.clear();
    environment.Reset();
    EndBrowsers(mine);
    return !mine.empty();
}

// "MB/processes" after each window, comma-separated.
std::string SeriesText(const Series& series) {
    std::string text;
    for (size_t i = 0; i < series.mb.size(); ++i) {
        char value[48];
        // For mb 312.4, 330.1 and processes 6, 7 the text is 312.4/6,330.1/7.
        snprintf(value, sizeof value, "%s%.1f/%d", i ? "," : "", series.mb[i], series.processes[i]);
        text += value;
    }
    return text;
}

}  // namespace

int PrintWindowMemory(const std::wstring& sampleDir) {
    if (!EnsurePidFolder()) {
        printf("error no_pid_folder\n");
        return 10;
    }
    struct EngineRun {
        DWORD engine;
        const char* name;
        Series series;
        bool ok = false;
    };
    // Engine 1 runs before Engine 2; the order matters because only the last run's host is kept.
    EngineRun runs[] = {{1, "engine_library", {}}, {2, "ie_view", {}}};
    std::unique_ptr<TestHost> host;
    for (EngineRun& run : runs) {
        // The previous host is destroyed before the next editor loads, and a failed run leaves
        // host null.
        host.reset();
        run.ok = EditorSeries(run.engine, sampleDir, &run.series, &host);
        if (!run.ok) printf("memory_per_window_error_%s no_ready_windows\n", run.name);
    }
    // The file the last editor handed to its engine: the same mail, the same pictures.
    if (!host) {
        printf("error no_mail_file\n");
        return 11;
    }
    wchar_t name[64];
    // Thread id 1234 gives TempMail\HtmlEditTemp1234.html under the host's base folder.
    swprintf(name, 64, L"TempMail\\HtmlEditTemp%lu.html", GetCurrentThreadId());
    const std::wstring mailFile = host->BaseFolder() + name;
    Series bare;
    if (!BareSeries(mailFile, &bare)) {
        printf("error bare_pages_failed\n");
        return 12;
    }
    // The host is released only after the bare pages have read the file.
    host.reset();
    const double barePerWindow = bare.PerWindow();
    for (const EngineRun& run : runs) {
        if (!run.ok) continue;
        printf("memory_per_window_vs_bare_page_%s %.2f\n", run.name,
               run.series.PerWindow() / barePerWindow);
    }
    for (const EngineRun& run : runs) {
        if (!run.ok) continue;
        printf("memory_per_window_mb_%s %.1f\n", run.name, run.series.PerWindow());
        printf("memory_pss_mb_and_processes_1_to_8_%s %s%s\n", run.name,
               SeriesText(run.series).c_str(), run.series.settled ? "" : " unsettled");
    }
    printf("memory_per_window_mb_bare_page %.1f\n", barePerWindow);
    printf("memory_pss_mb_and_processes_1_to_8_bare_page %s%s\n", SeriesText(bare).c_str(),
           bare.settled ? "" : " unsettled");
    return 0;
}

}  // namespace bench
