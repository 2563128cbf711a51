// bench-session: a 1 MB and a 10 MB HTML mail through the engine library's editing area.
// Prints "name value" lines:
//   load_1mb_vs_browser, load_10mb_vs_browser   LoadMailBody until the document is ready, over
//                                               the browser navigating to the same prepared file
//   save_1mb_vs_direct, save_10mb_vs_direct     GetMailHtml over fetching the document's source
//                                               from the engine directly
//   load_scaling_10_over_1, save_scaling_10_over_1   the 10 MB time over the 1 MB time
// plus the medians in milliseconds behind each ratio.
#include <windows.h>

#include <objbase.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EdgeHarness.h"
#include "WindowFixture.h"
#include "testhost/HostFiles.h"
#include "window/EditorWindow.h"

namespace {

constexpr int kRounds = 5;
constexpr DWORD kReadyTimeoutMs = 120000;
// A loaded document is given this long to settle (focus, the first paint, the toolbar's
// questions) before it is read, on both sides: a user never saves the instant a mail arrives.
constexpr DWORD kSettleMs = 1000;

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// A long letter of about bytes bytes: paragraphs of Japanese text, now and then a link or a
// small table.
std::string MakeMail(size_t bytes) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += Narrow932(
            L"本日のお知らせです。新商品の入荷情報と、年末年始の営業時間についてご案内します。");
    const std::string paragraph = "<p>" + text + "</p>\r\n";
    const std::string link =
        Narrow932(L"<p><a href=\"https://shop.example.jp/item\">詳細はこちら</a></p>\r\n");
    const std::string table = Narrow932(
        L"<table border=\"1\"><tr><td>商品</td><td>価格</td></tr>"
        L"<tr><td>りんご</td><td>100円</td></tr></table>\r\n");
    std::string html = "<html><head><title>news</title></head><body>\r\n";
    for (int i = 0; html.size() + paragraph.size() + 64 < bytes; ++i)
        html += (i % 16 == 7) ? table : (i % 16 == 15) ? link : paragraph;
    return html + "</body></html>\r\n";
}

struct Figures {
    double loadMs = -1, browserMs = -1, saveMs = -1, directMs = -1;
};

bool CopyPreparedFile(const std::wstring& base, const std::wstring& to) {
    wchar_t name[64];
    swprintf(name, 64, L"TempMail\\HtmlEditTemp%lu.html", GetCurrentThreadId());
    return CopyFileW((base + name).c_str(), to.c_str(), FALSE) != FALSE;
}

// The editor's side: LoadMailBody to a ready document, then GetMailHtml, in one window.
bool MeasureEditor(TestHost& host, HWND window, const std::string& body,
                   const std::wstring& preparedCopy, Figures* f) {
    const PmEditorFunctionTable* table = host.Entry();
    auto* record = static_cast<EditorWindow*>(table->GetEditorObject(window));
    const std::string header = "From: a@example.jp\r\nSubject: bench\r\n\r\n";
    std::vector<double> loads, saves;
    std::string out(body.size() * 2 + header.size() + 65536, '\0');
    for (int round = 0; round < kRounds; ++round) {
        const double start = NowMs();
        if (!table->LoadMailBody(window, header.c_str(), body.c_str(), "Mail", 0)) return false;
        if (!edgesub_harness::PumpUntil([&] { return record->documentReady; }, kReadyTimeoutMs))
            return false;
        loads.push_back(NowMs() - start);
        edgesub_harness::PumpFor(kSettleMs);
        const double saveStart = NowMs();
        const int length =
            table->GetMailHtml(window, out.data(), static_cast<int>(out.size()), "Mail");
        saves.push_back(NowMs() - saveStart);
        if (length <= 0 || static_cast<size_t>(length) >= out.size()) return false;
    }
    f->loadMs = Median(loads);
    f->saveMs = Median(saves);
    return CopyPreparedFile(host.BaseFolder(), preparedCopy);
}

// The browser's side: the engine navigating to the prepared file, then its document source.
bool MeasureBrowser(const std::wstring& prepared, SIZE area, Figures* f) {
    // The engine library is bound to this side now (the editor that bound it is gone).
    edgesub_harness::EdgeLibrary& library = edgesub_harness::Library();
    if (!library.entry) return false;
    {
        TestHost host;
        library.table = library.entry(&host.Services(), &edgesub_harness::RecordingCallbacks(), 0);
    }
    edgesub_harness::EdgeInstance edge;
    if (!edge.Ready()) {
        printf("note engine_not_ready\n");
        return false;
    }
    // Shown and sized as the editor's editing area was, so both lay out the same lines.
    ShowWindow(TestHost::Current().ParentWindow(), SW_SHOW);
    edge.T().SetEdgeWindowPos(edge.Handle(), 0, 0, area.cx, area.cy);
    std::vector<double> loads, fetches;
    for (int round = 0; round < kRounds; ++round) {
        const int before = edge.Log().navigationCompleted;
        const double start = NowMs();
        if (!edge.T().NavigateW(edge.Handle(), prepared.c_str())) {
            printf("note navigate_failed\n");
            return false;
        }
        if (!edgesub_harness::PumpUntil([&] { return edge.Log().navigationCompleted > before; },
                                        kReadyTimeoutMs)) {
            printf("note navigation_never_completed\n");
            return false;
        }
        loads.push_back(NowMs() - start);
        edgesub_harness::PumpFor(kSettleMs);
        const double fetchStart = NowMs();
        BSTR source = edge.T().GetDocumentSourceBSTR(edge.Handle());
        fetches.push_back(NowMs() - fetchStart);
        if (!source) return false;
        SysFreeString(source);
    }
    f->browserMs = Median(loads);
    f->directMs = Median(fetches);
    return true;
}

// The editing area's size: the editor window's client below the header pane and the toolbar.
SIZE EditingAreaSize(const EditorWindow* record) {
    RECT client{};
    GetClientRect(record->window, &client);
    return SIZE{client.right, std::max<LONG>(1, client.bottom - EditingAreaTop(record))};
}

double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : -1; }

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    RegDisablePredefinedCache();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    edgesub_harness::ScratchAppData appData;
    if (!appData.Took()) {
        printf("error no_scratch_profile\n");
        return 1;
    }
    window_tests::SettingValue engine(L"Engine", 1);
    window_tests::SettingValue detail(L"Detail", 0);
    const std::wstring folder = MakeTempFolder(L"PmBenchSession");
    Figures one, ten;
    SIZE area{};
    const struct {
        size_t bytes;
        Figures* figures;
        const wchar_t* name;
    } sizes[] = {{1u << 20, &one, L"prepared-1mb.html"}, {10u << 20, &ten, L"prepared-10mb.html"}};
    // The editor first for both sizes, then the engine alone: the engine library is bound to one
    // client at a time, and the editor cannot be bound again once the bench took it over.
    {
        TestHost host;
        const PmEditorFunctionTable* table = host.LoadEditor() ? host.Entry() : nullptr;
        HWND window = table ? table->CreateEditorWindow(host.ParentWindow()) : nullptr;
        if (!window) {
            printf("error no_editor_window\n");
            return 2;
        }
        ShowWindow(host.ParentWindow(), SW_SHOW);
        // Sized as a host sizes it: the editor window starts empty and takes the host's client.
        RECT client{};
        GetClientRect(host.ParentWindow(), &client);
        MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
        area = EditingAreaSize(static_cast<EditorWindow*>(table->GetEditorObject(window)));
        printf("note editing_area %ldx%ld\n", area.cx, area.cy);
        // A page a few pixels wide puts every character on a line of its own: its load time
        // says nothing about the editor.
        if (area.cx < 200 || area.cy < 100) {
            printf("error editing_area_too_small\n");
            return 2;
        }
        for (const auto& size : sizes) {
            printf("note editor %zu\n", size.bytes);
            if (!MeasureEditor(host, window, MakeMail(size.bytes), folder + size.name,
                               size.figures)) {
                printf("error editor_%zu\n", size.bytes);
                return 2;
            }
        }
        table->CloseEditorWindow(window);
    }
    for (const auto& size : sizes) {
        printf("note browser %zu\n", size.bytes);
        if (!MeasureBrowser(folder + size.name, area, size.figures)) {
            printf("error browser_%zu\n", size.bytes);
            return 3;
        }
    }
    RemoveFolderTree(folder);
    printf("load_1mb_ms %.1f\nbrowser_1mb_ms %.1f\n", one.loadMs, one.browserMs);
    printf("load_10mb_ms %.1f\nbrowser_10mb_ms %.1f\n", ten.loadMs, ten.browserMs);
    printf("save_1mb_ms %.1f\ndirect_1mb_ms %.1f\n", one.saveMs, one.directMs);
    printf("save_10mb_ms %.1f\ndirect_10mb_ms %.1f\n", ten.saveMs, ten.directMs);
    printf("load_1mb_vs_browser %.2f\n", Ratio(one.loadMs, one.browserMs));
    printf("load_10mb_vs_browser %.2f\n", Ratio(ten.loadMs, ten.browserMs));
    printf("save_1mb_vs_direct %.2f\n", Ratio(one.saveMs, one.directMs));
    printf("save_10mb_vs_direct %.2f\n", Ratio(ten.saveMs, ten.directMs));
    printf("load_scaling_10_over_1 %.2f\n", Ratio(ten.loadMs, one.loadMs));
    printf("save_scaling_10_over_1 %.2f\n", Ratio(ten.saveMs, one.saveMs));
    return 0;
}
