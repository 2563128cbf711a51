// bench-window: how long CreateEditorWindow takes to a ready empty editing area, for a new
// window and for one taken from the pool. Prints "name value" lines.
//   new_create_ms     median of new windows
//   pooled_create_ms  median of pooled windows (IE view only: engine-library windows are never
//                     pooled)
//   new_over_pooled_create  the ratio of the two (goal: 5 or more)
// then the browser memory an open editor window with a loaded mail costs on each engine against
// a bare page with the same mail (WindowMemory.h; goal: at most 1.3). The mail is the sample of
// tools/samples/mail, or the folder given as the first argument.
#include <windows.h>

#include <objbase.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "EdgeHarness.h"
#include "WindowFixture.h"
#include "WindowMemory.h"
#include "testhost/EditWindowJob.h"
#include "testhost/HostFiles.h"

namespace {

constexpr int kRounds = 5;
constexpr DWORD kReadyTimeoutMs = 20000;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One create to a ready area; negative when the area never became ready.
double TimedCreate(const PmEditorFunctionTable* table, HWND parent, HWND* made) {
    const double start = NowMs();
    HWND h = table->CreateEditorWindow(parent);
    *made = h;
    if (!h || !WaitEditingAreaReady(table, h, kReadyTimeoutMs)) return -1;
    return NowMs() - start;
}

// Which engine gives ready windows here: the IE view when it exists, else the engine library.
const char* ChooseEngine(window_tests::SettingValue** engineSetting) {
    for (DWORD engine : {2u, 1u}) {
        *engineSetting = new window_tests::SettingValue(L"Engine", engine);
        TestHost host;
        if (!host.LoadEditor()) return nullptr;
        const PmEditorFunctionTable* table = host.Entry();
        if (!table) return nullptr;
        HWND h = table->CreateEditorWindow(host.ParentWindow());
        // The editing area exists once CreateEditorWindow returns, or never.
        const bool made =
            h && lstrcmpA(EditingAreaKind(table, h), engine == 2 ? "ie" : "engine") == 0;
        const bool ready = made && WaitEditingAreaReady(table, h, kReadyTimeoutMs);
        if (h) DestroyWindow(h);
        if (ready) return engine == 2 ? "ie-view" : "engine-library";
        delete *engineSetting;
        *engineSetting = nullptr;
    }
    return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    RegDisablePredefinedCache();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    edgesub_harness::ScratchAppData appData;
    if (!appData.Took()) {
        printf("error no_scratch_profile\n");
        return 1;
    }
    window_tests::SettingValue reuse(L"ReuseWindow", 2);
    window_tests::SettingValue* engineSetting = nullptr;
    const char* engine = ChooseEngine(&engineSetting);
    if (!engine) {
        printf("error no_ready_editing_area\n");
        return 2;
    }
    printf("engine %s\n", engine);
    TestHost host;
    host.LoadEditor();
    const PmEditorFunctionTable* table = host.Entry();
    HWND parent = host.ParentWindow();
    ShowWindow(parent, SW_SHOW);

    std::vector<double> created, pooled;
    for (int i = 0; i < kRounds; ++i) {
        HWND h = nullptr;
        double ms = TimedCreate(table, parent, &h);
        if (ms < 0) {
            printf("error not_ready\n");
            return 3;
        }
        created.push_back(ms);
        table->CloseEditorWindow(h);  // parked when the engine allows it
        if (!IsWindow(h)) continue;
        HWND again = nullptr;
        double reuseMs = TimedCreate(table, parent, &again);
        if (again == h && reuseMs >= 0) pooled.push_back(reuseMs);
        // Destroyed, so the next round makes a new window again.
        DestroyWindow(again);
    }
    const double newMs = Median(created);
    printf("new_create_ms %.3f\n", newMs);
    if (pooled.empty()) {
        printf("pooled_create_ms none\n");
        printf("new_over_pooled_create none\n");
    } else {
        const double pooledMs = Median(pooled);
        printf("pooled_create_ms %.3f\n", pooledMs);
        printf("new_over_pooled_create %.1f\n", pooledMs > 0 ? newMs / pooledMs : 0.0);
    }
    delete engineSetting;
    std::wstring sample = argc > 1 ? argv[1] : ProgramFolder() + L"..\\..\\tools\\samples\\mail";
    if (sample.back() != L'\\') sample += L'\\';
    return bench::PrintWindowMemory(sample);
}
