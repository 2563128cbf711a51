// How long a browser lives: it ends with the process that started it however that process
// ends, closing the last view does not wait for it, a thread may end without closing its views,
// and two UI threads share one browser with each thread's completions on that thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BrowserTestSupport.h"
#include "platform/browser/BrowserProcess.h"
#include "platform/browser/ProgramStart.h"

namespace {

std::wstring TextFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    char buffer[256] = {};
    DWORD read = 0;
    ReadFile(file, buffer, sizeof(buffer) - 1, &read, nullptr);
    CloseHandle(file);
    return pmb::FromUtf8(std::string(buffer, read));
}

// Run in a second process by TheBrowserEndsWhenItsHostIsKilled: makes a page, tells its
// browser's id and waits to be killed.
TEST(BrowserLifetimeChild, DISABLED_HoldAPage) {
    wchar_t out[MAX_PATH] = {};
    GetEnvironmentVariableW(L"PMB_LIFETIME_OUT", out, MAX_PATH);
    const auto environment = pmbtest::StartEnvironment(pmbtest::FreshFolder());
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    ASSERT_HRESULT_SUCCEEDED(page.Run(L"1"));
    DWORD pid = 0;
    environment->GetBrowserProcessId(&pid);
    pmbtest::WriteFile(out, L"browser.pid", std::to_string(pid));
    // The parent kills this process long before; the deadline only keeps a lost child finite.
    pmbtest::PumpUntil([] { return false; }, 120000);
}

TEST(BrowserLifetime, TheBrowserEndsWhenItsHostIsKilled) {
    const std::wstring folder = pmbtest::FreshFolder();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableW(L"PMB_LIFETIME_OUT", folder.c_str());
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=BrowserLifetimeChild.DISABLED_HoldAPage "
                           L"--gtest_also_run_disabled_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    SetEnvironmentVariableW(L"PMB_LIFETIME_OUT", nullptr);
    CloseHandle(child.hThread);
    const std::wstring pidFile = folder + L"\\browser.pid";
    const bool told = pmbtest::PumpUntil(
        [&] {
            return !TextFile(pidFile).empty() ||
                   WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0;
        },
        90000);
    const DWORD pid = static_cast<DWORD>(_wtoi(TextFile(pidFile).c_str()));
    const unsigned long long started = pmb::UnixProcessStartTime(pid);
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hProcess);
    ASSERT_TRUE(told && pid != 0) << "the child made no page";
    ASSERT_NE(started, 0u);
    const bool ended = pmbtest::PumpUntil([&] { return !pmb::UnixProcessIs(pid, started); }, 60000);
    if (!ended) pmb::KillUnixProcess(pid);
    EXPECT_TRUE(ended) << "browser " << pid << " outlived its host";
}

// The directory of this source file as the Unix side sees it.
std::wstring SourceDirectory() {
    std::string file = __FILE__;
    file.erase(file.find_last_of("/\\") + 1);
    return pmb::FromUtf8(file);
}

TEST(BrowserLifetime, ClosingTheLastViewDoesNotWaitForTheBrowserToEnd) {
    if (!pmb::RunningUnderWine()) GTEST_SKIP() << "the slow browser is a Unix shell script";
    const std::wstring folder = pmbtest::FreshFolder();
    const std::wstring script = SourceDirectory() + L"slow-exit-browser.sh";
    pmb::Ref<pmb::Environment> environment;
    bool done = false;
    ASSERT_HRESULT_SUCCEEDED(pmb::CreateEnvironment(
        script.c_str(), folder.c_str(), [&](HRESULT, pmb::Environment* created) {
            done = true;
            environment = pmb::Ref<pmb::Environment>::Share(created);
            return S_OK;
        }));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return done; }));
    ASSERT_TRUE(environment);
    auto page = std::make_unique<pmbtest::Page>(environment.get());
    ASSERT_TRUE(page->ok());
    ASSERT_HRESULT_SUCCEEDED(page->Run(L"1"));
    DWORD browser = 0;
    environment->GetBrowserProcessId(&browser);
    const DWORD shell = static_cast<DWORD>(_wtoi(TextFile(folder + L"\\slow-exit.pid").c_str()));
    const unsigned long long shellStart = pmb::UnixProcessStartTime(shell);
    const unsigned long long browserStart = pmb::UnixProcessStartTime(browser);
    ASSERT_NE(shellStart, 0u);
    ASSERT_NE(browserStart, 0u);
    ASSERT_NE(shell, browser);

    page.reset();
    environment = {};
    // The program behind the layer's pipe cannot have ended yet: it waits for the release.
    EXPECT_TRUE(pmb::UnixProcessIs(shell, shellStart)) << "closing waited for the program's end";
    // The closed pipe ends the browser itself, and the folder is free for a new one once the
    // program is gone.
    EXPECT_TRUE(
        pmbtest::PumpUntil([&] { return !pmb::UnixProcessIs(browser, browserStart); }, 60000));
    pmbtest::WriteFile(folder, L"slow-exit.release", "");
    EXPECT_TRUE(pmbtest::PumpUntil([&] { return !pmb::UnixProcessIs(shell, shellStart); }, 60000));
    const auto again = pmbtest::StartEnvironment(folder);
    ASSERT_TRUE(again);
    pmbtest::Page next(again.get());
    ASSERT_TRUE(next.ok());
    std::wstring json;
    EXPECT_HRESULT_SUCCEEDED(next.Run(L"'again'", &json));
    EXPECT_EQ(json, L"\"again\"");
}

// What the IE-engine view keeps per thread: a reference released by the system as the thread
// ends. (A C++ thread_local with a destructor, used on a thread made with CreateThread, leaves
// the process hanging in its exit under mingw-w64, whatever it holds.)
void NTAPI ReleaseAtThreadEnd(void* environment) {
    if (environment != nullptr) static_cast<pmb::Environment*>(environment)->Release();
}

// A thread that makes an environment and a page and ends without closing either: the
// environment goes with the thread's end, the page is never released.
DWORD WINAPI MakeAPageAndLeave(void* folder) {
    static const DWORD slot = FlsAlloc(ReleaseAtThreadEnd);
    auto environment = pmbtest::StartEnvironment(*static_cast<std::wstring*>(folder));
    if (!environment || slot == FLS_OUT_OF_INDEXES) return 1;
    auto* page = new pmbtest::Page(environment.get());
    if (!page->ok() || FAILED(page->Run(L"1"))) return 2;
    FlsSetValue(slot, environment.detach());
    return 0;
}

// Runs a page on a fresh thread; its script's result, or an empty text.
std::wstring RunOnAThread(const std::wstring& folder) {
    std::wstring result;
    std::thread worker([&] {
        const auto environment = pmbtest::StartEnvironment(folder);
        if (!environment) return;
        pmbtest::Page page(environment.get());
        std::wstring json;
        if (page.ok() && SUCCEEDED(page.Run(L"'after'", &json))) result = json;
    });
    worker.join();
    return result;
}

TEST(BrowserLifetime, AThreadMayEndWithoutClosingItsViews) {
    for (bool sameFolder : {true, false}) {
        SCOPED_TRACE(sameFolder);
        std::wstring folder = pmbtest::FreshFolder();
        HANDLE thread = CreateThread(nullptr, 0, MakeAPageAndLeave, &folder, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // The thread's end must not wait on the browser's reader (which needs the loader lock
        // the ending thread holds).
        const DWORD waited = WaitForSingleObject(thread, 90000);
        DWORD code = 99;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        ASSERT_EQ(waited, WAIT_OBJECT_0) << "the thread never finished ending";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(RunOnAThread(sameFolder ? folder : pmbtest::FreshFolder()), L"\"after\"");
    }
}

// Each of two UI threads with its own message loop and page on one folder: navigations and
// scripts at the same time, every completion on the thread that asked.
TEST(BrowserLifetime, TwoUiThreadsShareAFolderEachWithItsOwnCompletions) {
    const std::wstring folder = pmbtest::FreshFolder();
    const std::wstring document =
        pmbtest::WriteFile(pmbtest::FreshFolder(), L"page.html", "<p id=p>shared</p>");
    constexpr int kScripts = 40;
    struct Outcome {
        int completed = 0;
        int onOtherThread = 0;
        bool navigated = false;
        DWORD pid = 0;
        std::wstring last;
    };
    Outcome outcomes[2];
    std::atomic<int> ready{0};
    auto work = [&](Outcome* outcome, int index) {
        const auto environment = pmbtest::StartEnvironment(folder);
        if (!environment) return;
        environment->GetBrowserProcessId(&outcome->pid);
        pmbtest::Page page(environment.get());
        if (!page.ok()) return;
        // Both threads go on together.
        ++ready;
        pmbtest::PumpUntil([&] { return ready == 2; }, 60000);
        const DWORD me = GetCurrentThreadId();
        outcome->navigated = page.NavigateAndWait(pmbtest::FileUrl(document));
        for (int i = 0; i < kScripts; ++i) {
            const std::wstring script =
                L"document.getElementById('p').textContent + " + std::to_wstring(index * 1000 + i);
            page.view()->ExecuteScript(script.c_str(), [=](HRESULT hr, const wchar_t* json) {
                if (GetCurrentThreadId() != me) ++outcome->onOtherThread;
                if (SUCCEEDED(hr)) ++outcome->completed;
                outcome->last = json != nullptr ? json : L"";
                return S_OK;
            });
        }
        pmbtest::PumpUntil([&] { return outcome->completed + outcome->onOtherThread >= kScripts; },
                           60000);
        // Late strays from the other thread's work would show here.
        page.Run(L"0");
    };
    std::thread first(work, &outcomes[0], 0), second(work, &outcomes[1], 1);
    first.join();
    second.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(outcomes[i].navigated);
        EXPECT_EQ(outcomes[i].completed, kScripts);
        EXPECT_EQ(outcomes[i].onOtherThread, 0);
        EXPECT_EQ(outcomes[i].last, L"\"shared" + std::to_wstring(i * 1000 + kScripts - 1) + L"\"");
    }
    EXPECT_NE(outcomes[0].pid, 0u);
    EXPECT_EQ(outcomes[0].pid, outcomes[1].pid) << "one browser for the folder";
}

}  // namespace
