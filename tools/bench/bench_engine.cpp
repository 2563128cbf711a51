// What the engine library costs on top of the browser it drives. Prints "name value" lines:
//   startup_vs_bare_browser  CreateEdge + WaitWebViewReady / the bare browser's own start-up until
//                            it answered its first command on its pipe (fresh profile each time)
//   startup_vs_bare_page_ready  the same / a bare client's start until the browser's first page
//                            answered an evaluation (what any client of the browser waits for)
//   roundtrip_vs_evaluate    one IsSelecting / one Runtime.evaluate of 1 over the same connection
//   body_1mb_vs_evaluate     GetBodyInnerHTML of a 1 MB body / the same expression evaluated
//   body_10mb_vs_evaluate    the same with 10 MB (linear: about the 1 MB figure)
// and the raw times in milliseconds. Each figure compares the best of several runs.
#include <winsock2.h>
#include <windows.h>
#include <oleauto.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EdgeHarness.h"
#include "platform/browser/BrowserPipe.h"
#include "platform/browser/BrowserProcess.h"
#include "edgesub/Edge.h"
#include "edgesub/ScriptText.h"
#include "testhost/HostFiles.h"

using namespace edgesub_harness;

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * t.QuadPart / frequency.QuadPart;
}

template <typename Fn>
double Best(int runs, Fn fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, fn());
    return best;
}

// What a minimal protocol client sees of one page once the browser answers on its pipe: it
// attaches to the browser's first page and has it evaluate 1. Returns false on any failure.
bool BarePageAnswers(pmb::BrowserPipe& pipe) {
    auto reply = [&](int id, nlohmann::json* out) {
        std::string text;
        while (pipe.Receive(&text) == pmb::BrowserPipe::Read::kMessage) {
            nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
            if (message.is_object() && message.value("id", 0) == id) {
                *out = message;
                return true;
            }
        }
        return false;
    };
    nlohmann::json m;
    if (!pipe.Send(R"({"id":2,"method":"Target.getTargets"})") || !reply(2, &m)) return false;
    std::string target;
    for (const auto& info : m["result"]["targetInfos"])
        if (info.value("type", "") == "page") target = info.value("targetId", "");
    if (target.empty()) return false;
    nlohmann::json attach = {{"id", 3},
                             {"method", "Target.attachToTarget"},
                             {"params", {{"targetId", target}, {"flatten", true}}}};
    if (!pipe.Send(attach.dump()) || !reply(3, &m)) return false;
    nlohmann::json evaluate = {{"id", 4},
                               {"sessionId", m["result"].value("sessionId", "")},
                               {"method", "Runtime.evaluate"},
                               {"params", {{"expression", "1"}, {"returnByValue", true}}}};
    return pipe.Send(evaluate.dump()) && reply(4, &m) && m.contains("result");
}

// Starts the browser the way the layer does, with a fresh profile and its protocol pipe, and
// measures until it answered its first command and, when pageToo, until a minimal client has
// its first page answer an evaluation; then closes the pipe and ends it by its id.
double BareBrowserStartup(bool pageToo) {
    std::wstring folder = MakeTempFolder(L"PmBenchBare");
    std::string unixFolder = UnixPathOf(folder);
    const std::wstring profile(unixFolder.begin(), unixFolder.end());
    const std::vector<std::wstring> args = {L"/usr/bin/chromium",
                                            L"--headless",
                                            L"--no-sandbox",
                                            L"--disable-gpu",
                                            L"--no-first-run",
                                            L"--disable-background-networking",
                                            L"--disable-component-update",
                                            L"--disable-sync",
                                            L"--remote-debugging-pipe",
                                            L"--user-data-dir=" + profile + L"profile",
                                            L"about:blank"};
    HANDLE ours = nullptr, theirs = nullptr;
    if (!pmb::ConnectedSocketPair(&ours, &theirs)) return -1;
    pmb::BrowserPipe pipe(ours, ours, true);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = theirs;
    double start = Now();
    // The handles Wine hands back for a Unix program are not its own; StartProgram drops them.
    const bool started = pmb::StartProgram(pmb::UnixPipeCommand(args, profile + L"pid"), false, si,
                                           nullptr, nullptr, 0);
    closesocket(reinterpret_cast<SOCKET>(theirs));
    double elapsed = -1;
    std::string text;
    if (started && pipe.Send(R"({"id":1,"method":"Browser.getVersion"})") &&
        pipe.Receive(&text) == pmb::BrowserPipe::Read::kMessage &&
        (!pageToo || BarePageAnswers(pipe)))
        elapsed = Now() - start;
    pipe.CloseSending();
    char pid[32] = {};
    HANDLE file = CreateFileW((folder + L"pid").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, pid, sizeof pid - 1, &read, nullptr);
        CloseHandle(file);
    }
    if (atoi(pid) > 0) KillUnixProcess(static_cast<DWORD>(atoi(pid)));
    Sleep(300);
    RemoveFolderTree(folder);
    return elapsed;
}

double EngineStartup() {
    ScratchAppData profile;
    if (!profile.Took()) return -1;
    TestHost host;
    const PmEngineFunctionTable& t = *Library().table;
    double start = Now();
    PmEdgeHandle h = t.CreateEdge(host.ParentWindow());
    if (!h || !t.WaitWebViewReady(h)) return -1;
    double elapsed = Now() - start;
    DWORD pid = 0;
    static_cast<edgesub::CEdge*>(h)->environment->GetBrowserProcessId(&pid);
    t.DestroyEdge(h);
    PumpFor(100);
    if (pid) KillUnixProcess(pid);
    Sleep(300);
    return elapsed;
}

double TimeEach(int count, const std::function<void()>& fn) {
    double start = Now();
    for (int i = 0; i < count; ++i) fn();
    return (Now() - start) / count;
}

// A body shaped like a long mail: paragraphs of 100 bytes with words in them, the last one
// padded to the exact size.
void SetBody(EdgeInstance& edge, size_t bytes) {
    std::wstring expression = L"(() => {var total = " + std::to_wstring(bytes) +
                              L";var p = '<p>' + 'mail text '.repeat(9) + 'end</p>';"
                              L"var s = p.repeat(Math.floor(total / 100) - 1);"
                              L"s += '<p>' + 'x'.repeat(total - s.length - 7) + '</p>';"
                              L"document.body.innerHTML = s;return 1;})()";
    edge.Eval(expression);
}

double BodyVsEvaluate(EdgeInstance& edge, size_t bytes, double* engineMs, double* evalMs) {
    SetBody(edge, bytes);
    const PmEngineFunctionTable& t = edge.T();
    // The first read of a freshly built body costs the browser more than later ones (it can
    // outlast the script wait at 10 MB); both paths are measured after it, on equal terms.
    PumpFor(1000);
    double start = Now();
    BSTR first = t.GetBodyInnerHTML(edge.Handle());
    printf("%s_first_read_ms %.1f%s\n", bytes > (1 << 20) ? "body_10mb" : "body_1mb", Now() - start,
           first ? "" : " timeout");
    SysFreeString(first);
    PumpFor(3000);
    *engineMs = Best(5, [&] {
        double start = Now();
        BSTR body = t.GetBodyInnerHTML(edge.Handle());
        double elapsed = Now() - start;
        if (getenv("PMH_BENCH_DEBUG"))
            fprintf(stderr, "body %u ms %.1f\n", body ? SysStringLen(body) : 0u, elapsed);
        if (!body || SysStringLen(body) != bytes) elapsed = 1e9;
        SysFreeString(body);
        return elapsed;
    });
    *evalMs = Best(5, [&] {
        double start = Now();
        std::wstring reply =
            edge.Call(L"Runtime.evaluate",
                      "{\"expression\":\"document.body.innerHTML;\",\"returnByValue\":true}");
        double elapsed = Now() - start;
        return reply.size() >= bytes ? elapsed : 1e9;
    });
    if (getenv("PMH_BENCH_DEBUG")) {
        auto* e = static_cast<edgesub::CEdge*>(edge.Handle());
        bool done = false;
        size_t got = 0;
        double start = Now();
        e->view->ExecuteScript(L"document.body.innerHTML;", [&](HRESULT, const wchar_t* json) {
            got = json ? wcslen(json) : 0;
            done = true;
            return S_OK;
        });
        PumpUntil([&] { return done; }, 30000);
        fprintf(stderr, "direct ExecuteScript %u chars %.1f ms\n", unsigned(got), Now() - start);
        std::wstring json = L"\"" + std::wstring(bytes, L'x') + L"\"";
        start = Now();
        std::wstring text = edgesub::DecodeJsonString(json.c_str());
        fprintf(stderr, "decode %u chars %.1f ms\n", unsigned(text.size()), Now() - start);
    }
    return *engineMs / *evalMs;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ScratchAppData appData;
    if (!appData.Took()) {
        fwprintf(stderr, L"bench-engine: no scratch application data folder: %ls\n",
                 appData.Describe().c_str());
        return 1;
    }
    EdgeLibrary& library = Library();
    if (!library.entry) {
        fprintf(stderr, "PmHtmleEdgeSub.dll did not load\n");
        return 1;
    }
    {
        TestHost host;
        library.table = library.entry(&host.Services(), &RecordingCallbacks(), 0);
    }

    double bare = Best(3, [] { return BareBrowserStartup(false); });
    double barePage = Best(3, [] { return BareBrowserStartup(true); });
    double engine = Best(3, EngineStartup);
    printf("startup_vs_bare_browser %.3f\n", engine / bare);
    // The same start-up against a bare client that also has a page answer: what is ours.
    printf("startup_vs_bare_page_ready %.3f\n", engine / barePage);

    EdgeInstance edge;
    if (!edge.Ready() || !edge.Load("<html><body><p>bench</p></body></html>")) {
        fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    const PmEngineFunctionTable& t = edge.T();
    for (int i = 0; i < 20; ++i) t.IsSelecting(edge.Handle());  // warm both paths
    double selecting =
        Best(5, [&] { return TimeEach(100, [&] { t.IsSelecting(edge.Handle()); }); });
    double evaluate = Best(5, [&] {
        return TimeEach(100, [&] {
            edge.Call(L"Runtime.evaluate", "{\"expression\":\"1\",\"returnByValue\":true}");
        });
    });
    printf("roundtrip_vs_evaluate %.3f\n", selecting / evaluate);

    double engine1, eval1, engine10, eval10;
    double ratio1 = BodyVsEvaluate(edge, 1 << 20, &engine1, &eval1);
    if (engine1 >= 1e9)
        printf("body_1mb_vs_evaluate timeout\n");
    else
        printf("body_1mb_vs_evaluate %.3f\n", ratio1);
    double ratio10 = BodyVsEvaluate(edge, 10 << 20, &engine10, &eval10);
    // A body that does not come back within the script wait shows as a time-out.
    if (engine10 >= 1e9)
        printf("body_10mb_vs_evaluate timeout\n");
    else
        printf("body_10mb_vs_evaluate %.3f\n", ratio10);

    printf("startup_engine_ms %.1f\n", engine);
    printf("startup_bare_browser_ms %.1f\n", bare);
    printf("startup_bare_page_ready_ms %.1f\n", barePage);
    printf("roundtrip_is_selecting_ms %.3f\n", selecting);
    printf("roundtrip_evaluate_ms %.3f\n", evaluate);
    printf("body_1mb_engine_ms %.1f\n", engine1);
    printf("body_1mb_evaluate_ms %.1f\n", eval1);
    if (engine10 < 1e9) printf("body_10mb_engine_ms %.1f\n", engine10);
    printf("body_10mb_evaluate_ms %.1f\n", eval10);
    return 0;
}
