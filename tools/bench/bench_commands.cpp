// bench-commands: what the command set and the toolbar's refresh cost on each engine, with an
// empty mail and with a 1 MB one. Prints "name value" lines, per engine (ie_view_, library_):
//   refresh_vs_evaluate         timer 100's whole work (the toolbar refresh) / one bare evaluate
//                               round trip of a bare client (goal: at most 2)
//   bold_vs_execcommand         Bold through the window's command on a selected word until the
//                               document shows it / the bare execCommand evaluate (goal: 1.5)
//   key_to_paint_vs_bare        a typed character from the key message until the window showed
//                               changed pixels / the same in a bare client's page (goal: 1.3),
//                               with key_to_paint_ms and bare_key_to_paint_ms
//   refresh_1mb_over_empty, key_to_paint_1mb_over_empty   the 1 MB figures over the empty ones
//                               (goal: at most 1.5 each), and bare_key_to_paint_1mb_over_empty,
//                               what the mail's size costs the browser alone, and
//                               key_to_paint_vs_bare_1mb
// with the absolute milliseconds beside them (refresh_ms, bare_evaluate_ms, bold_ms,
// bare_execcommand_ms) and refresh_vs_evaluate_1mb. The Bold figure includes the one read of the
// caret's format that tells the command arrived.
// The editor is the test copy of the library (fixtures\seam), whose reader of the caret's format
// tells when the Bold arrived. Each figure compares the best of several runs.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BareBrowser.h"
#include "BenchClock.h"
#include "BenchMail.h"
#include "WindowFixture.h"
#include "seam/SeamFormat.h"
#include "testhost/HostFiles.h"
#include "testhost/TestHost.h"

namespace {

constexpr int kRuns = 7;
constexpr DWORD kWaitMs = 30000;

// The pixels of a window as it shows on the screen.
std::vector<DWORD> Pixels(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    const int width = rect.right, height = std::min<int>(rect.bottom, 200);
    std::vector<DWORD> pixels(static_cast<size_t>(std::max(width, 1) * std::max(height, 1)));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return pixels;
}

void PumpOnce() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps until done, looking after every pass: the test fixture's wait looks every 10 ms, which
// would be counted into the figures.
template <typename Done>
bool WaitClose(Done done) {
    const double start = bench::Now();
    while (!done()) {
        if (bench::Now() - start > kWaitMs / 1000.0) return false;
        PumpOnce();
        Sleep(0);
    }
    return true;
}

// A character typed into window until its pixels changed; -1 when they never did.
double KeyToPaint(HWND window, wchar_t character) {
    const std::vector<DWORD> before = Pixels(window);
    const double start = bench::Now();
    SendMessageW(window, WM_KEYDOWN, 'X', 1);
    SendMessageW(window, WM_CHAR, character, 1);
    SendMessageW(window, WM_KEYUP, 'X', static_cast<LPARAM>(0xC0000001u));
    while (bench::Now() - start < kWaitMs / 1000.0) {
        PumpOnce();
        if (Pixels(window) != before) return bench::Now() - start;
        Sleep(1);
    }
    return -1;
}

void Key(HWND window, UINT key, bool ctrl, bool shift) {
    BYTE saved[256], keys[256];
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, key, 1);
    SendMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    SetKeyboardState(saved);
}

struct Figures {
    double refresh = -1, evaluate = -1, bold = -1, execBold = -1, keyPaint = -1, bareKeyPaint = -1;
};

using SeamToolbarFormatFn = int(PMCALL*)(HWND, SeamFormat*);

bool MeasureEditor(int engine, const std::string& body, Figures* f) {
    window_tests::SettingValue engineSetting(L"Engine", static_cast<DWORD>(engine));
    TestHost host;
    if (!host.LoadEditor(ProgramFolder() + L"fixtures\\seam")) return false;
    const PmEditorFunctionTable* table = host.Entry();
    auto format = reinterpret_cast<SeamToolbarFormatFn>(
        GetProcAddress(host.EditorModule(), "SeamToolbarFormat"));
    if (!table || !format) return false;
    ShowWindow(host.ParentWindow(), SW_SHOW);
    HWND window = table->CreateEditorWindow(host.ParentWindow());
    if (!window) return false;
    RECT client{};
    GetClientRect(host.ParentWindow(), &client);
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    table->ShowEditorWindow(window);
    const std::string header =
        "From: a@example.jp\r\nContent-Type: text/html; charset=shift_jis\r\n\r\n";
    if (!table->LoadMailBody(window, header.c_str(), body.c_str(), "", 0)) return false;
    auto record = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!window_tests::PumpUntil([&] { return record->documentReady; }, kWaitMs)) return false;
    window_tests::Pump(1000);
    HWND area = table->GetEngineWindow(window);
    SetFocus(area);
    // The caret into the first word, then the word selected.
    Key(area, VK_HOME, true, false);
    Key(area, VK_RIGHT, false, false);
    SeamFormat state{};
    if (!window_tests::PumpUntil([&] { return format(window, &state) != 0; }, kWaitMs))
        return false;
    f->refresh = bench::Best(kRuns, [&] { SendMessageW(window, WM_TIMER, 100, 0); });
    // Bold on the selected first word, until the reader sees it; every run toggles it.
    Key(area, VK_HOME, true, false);
    Key(area, VK_RIGHT, true, true);
    window_tests::Pump(300);
    f->bold = bench::Best(kRuns, [&] {
        SeamFormat now{};
        format(window, &now);
        const int was = now.bold;
        SendMessageW(window, WM_COMMAND, 42203, 0);
        WaitClose([&] { return format(window, &now) && now.bold != was; });
    });
    // Typing: the caret after the first word, each run one character.
    Key(area, VK_HOME, true, false);
    Key(area, VK_END, false, false);
    window_tests::Pump(300);
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const double took = KeyToPaint(area, static_cast<wchar_t>(L'a' + i));
        if (took >= 0) best = std::min(best, took);
        window_tests::Pump(100);
    }
    f->keyPaint = best < 1e29 ? best : -1;
    DestroyWindow(window);
    return true;
}

bool MeasureBare(const std::string& body, Figures* f) {
    auto environment = bench::StartBareEnvironment();
    if (!environment) return false;
    bench::BarePage page(environment.Get());
    if (!page.ok()) return false;
    const std::wstring file = MakeTempFolder(L"PmBenchCommands") + L"mail.html";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
    CloseHandle(handle);
    if (!page.NavigateAndWait(L"file:///" + file)) return false;
    std::wstring json;
    page.Run(
        L"document.designMode = 'on'; const r = document.createRange();"
        L"const t = document.body.firstElementChild.firstChild; r.setStart(t, 0); r.setEnd(t, 5);"
        L"getSelection().removeAllRanges(); getSelection().addRange(r); true",
        &json);
    f->evaluate = bench::Best(kRuns, [&] { page.Run(L"1", &json); });
    f->execBold = bench::Best(kRuns, [&] { page.Run(L"document.execCommand('bold')", &json); });
    HWND window = page.window();
    page.Run(L"getSelection().collapseToEnd(); true", &json);
    SetFocus(window);
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const double took = KeyToPaint(window, static_cast<wchar_t>(L'a' + i));
        if (took >= 0) best = std::min(best, took);
        bench::PumpLayerUntil([] { return false; }, 100);
    }
    f->bareKeyPaint = best < 1e29 ? best : -1;
    return true;
}

double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : -1; }

}  // namespace

int wmain() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const struct {
        const char* prefix;
        int engine;
    } engines[] = {{"ie_view_", 2}, {"library_", 1}};
    const std::string empty = bench::JapaneseMailBody(0),
                      large = bench::JapaneseMailBody(1024 * 1024);
    int failures = 0;
    for (const auto& e : engines) {
        Figures small, big;
        if (!MeasureEditor(e.engine, empty, &small) || !MeasureEditor(e.engine, large, &big) ||
            !MeasureBare(empty, &small) || !MeasureBare(large, &big)) {
            printf("%serror 1\n", e.prefix);
            ++failures;
            continue;
        }
        printf("%srefresh_vs_evaluate %.2f\n", e.prefix, Ratio(small.refresh, small.evaluate));
        printf("%srefresh_vs_evaluate_1mb %.2f\n", e.prefix, Ratio(big.refresh, big.evaluate));
        printf("%srefresh_ms %.2f\n", e.prefix, small.refresh * 1000);
        printf("%sbare_evaluate_ms %.2f\n", e.prefix, small.evaluate * 1000);
        printf("%sbold_vs_execcommand %.2f\n", e.prefix, Ratio(small.bold, small.execBold));
        printf("%sbold_ms %.2f\n", e.prefix, small.bold * 1000);
        printf("%sbare_execcommand_ms %.2f\n", e.prefix, small.execBold * 1000);
        printf("%skey_to_paint_vs_bare %.2f\n", e.prefix,
               Ratio(small.keyPaint, small.bareKeyPaint));
        printf("%skey_to_paint_ms %.1f\n", e.prefix, small.keyPaint * 1000);
        printf("%sbare_key_to_paint_ms %.1f\n", e.prefix, small.bareKeyPaint * 1000);
        printf("%srefresh_1mb_over_empty %.2f\n", e.prefix, Ratio(big.refresh, small.refresh));
        printf("%skey_to_paint_1mb_over_empty %.2f\n", e.prefix,
               Ratio(big.keyPaint, small.keyPaint));
        printf("%sbare_key_to_paint_1mb_over_empty %.2f\n", e.prefix,
               Ratio(big.bareKeyPaint, small.bareKeyPaint));
        printf("%skey_to_paint_vs_bare_1mb %.2f\n", e.prefix, Ratio(big.keyPaint, big.bareKeyPaint));
        fflush(stdout);
    }
    CoUninitialize();
    return failures;
}
