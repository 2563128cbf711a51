// bench-browser: a 10 MB script result (a long mail body read by script) through the browser
// layer, against the same value fetched with the protocol's own call on the same page. Prints
// "name value" lines:
//   read_10mb_vs_protocol_call  ExecuteScript of the value / Runtime.evaluate of it by value
//   read_10mb_vs_script_wait    ExecuteScript of the value / the engine library's script wait
//                               (1.5 s: one second before the wait cursor, then one more slice)
// and the raw times in milliseconds. Each time is the best of several runs.
#include <windows.h>
#include <objbase.h>

#include <stdio.h>

#include <string>

#include "BareBrowser.h"
#include "BenchClock.h"

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;
constexpr double kEngineScriptWaitMs = 1500.0;
constexpr int kRuns = 5;

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto environment = bench::StartBareEnvironment();
    if (!environment) {
        printf("error no_browser\n");
        return 1;
    }
    bench::BarePage page(environment.Get());
    std::wstring json;
    // The body starts with characters that need escapes and ends with a mark, so a result cut
    // short or decoded wrongly shows.
    if (!page.ok() || FAILED(page.Run(L"window.body = '\\u3042\"\\n' + 'x'.repeat(" +
                                          std::to_wstring(kSize - 4) + L") + '!'; 1",
                                      &json))) {
        printf("error no_page\n");
        return 2;
    }
    bool whole = true;
    const double script = 1000.0 * bench::Best(kRuns, [&] {
                              std::wstring result;
                              whole = whole && SUCCEEDED(page.Run(L"body", &result)) &&
                                      result.size() == kSize + 4 &&
                                      result.compare(result.size() - 3, 3, L"x!\"") == 0;
                          });
    bool answered = true;
    const double protocol =
        1000.0 * bench::Best(kRuns, [&] {
            bool done = false;
            size_t length = 0;
            const HRESULT hr = page.view()->CallDevToolsProtocolMethod(
                L"Runtime.evaluate", L"{\"expression\":\"body\",\"returnByValue\":true}",
                [&](HRESULT e, const wchar_t* result) {
                    done = true;
                    length = SUCCEEDED(e) && result ? wcslen(result) : 0;
                    return S_OK;
                });
            answered = answered && SUCCEEDED(hr) && bench::PumpLayerUntil([&] { return done; }) &&
                       length >= kSize;
        });
    if (!whole || !answered) {
        printf("error %s\n", whole ? "protocol_call_failed" : "result_not_whole");
        return 3;
    }
    printf("read_10mb_vs_protocol_call %.3f\n", script / protocol);
    printf("read_10mb_vs_script_wait %.3f\n", script / kEngineScriptWaitMs);
    printf("read_10mb_script_ms %.1f\n", script);
    printf("read_10mb_protocol_call_ms %.1f\n", protocol);
    return 0;
}
