// Failures the application must see at once, never as a hang: a missing browser, a folder held
// by another process, a browser that dies while a script runs.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "platform/browser/ProgramStart.h"
#include "support/ChildProcess.h"

namespace {

TEST(BrowserFailures, MissingExecutableIsFileNotFound) {
    bool called = false;
    const HRESULT hr =
        pmb::CreateEnvironment(L"Z:\\no\\such\\browser.exe", pmbtest::FreshFolder().c_str(),
                               [&](HRESULT, pmb::Environment*) { return called = true, S_OK; });
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    std::wstring version;
    EXPECT_EQ(pmb::GetAvailableBrowserVersionString(L"/no/such/browser", &version),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    pmbtest::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

TEST(BrowserFailures, ProgramThatIsNoBrowserFailsWithoutWaiting) {
    bool called = false;
    const DWORD start = GetTickCount();
    const HRESULT hr =
        pmb::CreateEnvironment(L"/bin/true", pmbtest::FreshFolder().c_str(),
                               [&](HRESULT, pmb::Environment*) { return called = true, S_OK; });
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED));
    EXPECT_LT(GetTickCount() - start, 5000u) << "not the 30 s start time-out";
    pmbtest::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

TEST(BrowserFailures, InstalledVersionIsTheBrowsers) {
    std::wstring version;
    ASSERT_HRESULT_SUCCEEDED(pmb::GetAvailableBrowserVersionString(nullptr, &version));
    const auto environment = pmbtest::StartEnvironment(pmbtest::FreshFolder());
    ASSERT_TRUE(environment);
    std::wstring running;
    environment->GetBrowserVersionString(&running);
    EXPECT_EQ(version, running);
}

// Run in a second process by FolderHeldByAnotherProcessIsRefused.
TEST(BrowserChildProcess, DISABLED_TryHeldFolder) {
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"PMB_HELD_FOLDER", folder, MAX_PATH);
    const DWORD start = GetTickCount();
    const HRESULT hr =
        pmb::CreateEnvironment(nullptr, folder, [](HRESULT, pmb::Environment*) { return S_OK; });
    printf("create %08lx\nmilliseconds %lu\n", static_cast<unsigned long>(hr),
           GetTickCount() - start);
}

TEST(BrowserFailures, FolderHeldByAnotherProcessIsRefused) {
    const std::wstring folder = pmbtest::FreshFolder();
    const auto environment = pmbtest::StartEnvironment(folder);
    ASSERT_TRUE(environment);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetEnvironmentVariableW(L"PMB_HELD_FOLDER", folder.c_str());
    const ChildResult child =
        RunChild(self, {L"--gtest_filter=BrowserChildProcess.DISABLED_TryHeldFolder",
                        L"--gtest_also_run_disabled_tests"});
    SetEnvironmentVariableW(L"PMB_HELD_FOLDER", nullptr);
    const auto values = child.Values();
    ASSERT_EQ(values.count("create"), 1u) << child.output;
    EXPECT_EQ(values.at("create"), "80070005");
    EXPECT_LT(std::stoul(values.at("milliseconds")), 2000u);
}

TEST(BrowserFailures, BrowserDeathFailsPendingAndLaterCalls) {
    const std::wstring folder = pmbtest::FreshFolder();
    const auto environment = pmbtest::StartEnvironment(folder);
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    DWORD pid = 0;
    environment->GetBrowserProcessId(&pid);
    bool done = false;
    HRESULT outcome = S_OK;
    ASSERT_HRESULT_SUCCEEDED(
        page.view()->ExecuteScript(L"for (;;) {}", [&](HRESULT e, const wchar_t*) {
            done = true;
            outcome = e;
            return S_OK;
        }));
    pmbtest::PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(done);
    pmb::KillUnixProcess(pid, 10000);
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return done; }, 15000))
        << "the pending script never ended";
    EXPECT_TRUE(FAILED(outcome));
    bool laterCalled = false;
    const DWORD start = GetTickCount();
    const HRESULT later = page.view()->ExecuteScript(
        L"1", [&](HRESULT, const wchar_t*) { return laterCalled = true, S_OK; });
    EXPECT_TRUE(FAILED(later));
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_TRUE(FAILED(page.controller()->PutBounds({0, 0, 10, 10})));
    EXPECT_EQ(environment->CreateController(page.parent(),
                                            [](HRESULT, pmb::Controller*) { return S_OK; }),
              HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED));
    // A new environment on the folder starts a new browser.
    HRESULT hr = E_FAIL;
    const auto restarted = pmbtest::StartEnvironment(folder, &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    DWORD newPid = 0;
    restarted->GetBrowserProcessId(&newPid);
    EXPECT_NE(newPid, pid);
    pmbtest::Page again(restarted.get());
    ASSERT_TRUE(again.ok());
    std::wstring json;
    EXPECT_HRESULT_SUCCEEDED(again.Run(L"'back'", &json));
    EXPECT_EQ(json, L"\"back\"");
}

// Posts a message inside the layer's range to a thread after 20 s unless stopped first.
struct Watchdog {
    DWORD thread;
    HANDLE stop;
    static DWORD WINAPI Main(void* self) {
        auto* dog = static_cast<Watchdog*>(self);
        if (WaitForSingleObject(dog->stop, 20000) == WAIT_TIMEOUT)
            PostThreadMessageW(dog->thread, pmb::kLastLayerMessage, 0, 0);
        return 0;
    }
};

// The engine library waits with GetMessage filtered to the layer's range.
TEST(BrowserFailures, CompletionsArriveInsideAFilteredGetMessageLoop) {
    const auto environment = pmbtest::StartEnvironment(pmbtest::FreshFolder());
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    std::wstring json;
    bool done = false;
    ASSERT_HRESULT_SUCCEEDED(
        page.view()->ExecuteScript(L"'filtered'", [&](HRESULT, const wchar_t* result) {
            done = true;
            json = result;
            return S_OK;
        }));
    // A watchdog breaks the loop if nothing comes.
    Watchdog watchdog{GetCurrentThreadId(), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, Watchdog::Main, &watchdog, 0, nullptr);
    MSG msg;
    while (!done &&
           GetMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage) > 0) {
        if (msg.hwnd == nullptr && msg.message == pmb::kLastLayerMessage) break;
        DispatchMessageW(&msg);
    }
    SetEvent(watchdog.stop);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(watchdog.stop);
    EXPECT_TRUE(done);
    EXPECT_EQ(json, L"\"filtered\"");
}

}  // namespace
