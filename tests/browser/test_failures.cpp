// Failures the application must see at once, never as a hang: a missing browser, a folder held
// by another process, a browser that dies while a script runs.
//
// "At once" is judged against events, not a clock: a refusal must come while another start of
// the layer, on a program that never answers, is still waiting for it (that start gives up only
// at the layer's start time-out), and a failed call must neither complete later nor wait on the
// thread's queue.
#include <gtest/gtest.h>

#include <atomic>

#include "BrowserTestSupport.h"
#include "platform/browser/ProgramStart.h"
#include "support/ChildProcess.h"

namespace {

std::wstring SelfPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

// Events of the silent browser: the name prefix travels in PMB_SILENT_NAME.
std::wstring SilentEventName(const std::wstring& prefix, const wchar_t* what) {
    return prefix + L"-" + what;
}

// This very program started by the layer as its browser: GoogleTest takes the case to run from
// the environment (the layer passes browser arguments, not ours). It never answers, tells that
// it runs, and ends when told, or after a safety deadline.
TEST(BrowserChildProcess, DISABLED_SilentBrowser) {
    wchar_t prefix[128] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"PMB_SILENT_NAME", prefix, 128), 0u);
    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, SilentEventName(prefix, L"up").c_str());
    HANDLE end = OpenEventW(SYNCHRONIZE, FALSE, SilentEventName(prefix, L"end").c_str());
    ASSERT_TRUE(started && end);
    SetEvent(started);
    WaitForSingleObject(end, 300000);
    CloseHandle(started);
    CloseHandle(end);
}

// A start of the layer, on another thread, on a program that never answers: it can only end
// when the program ends or at the layer's start time-out. Whatever finishes while it still
// waits did not wait for that time-out.
class SilentStart {
public:
    SilentStart() {
        static std::atomic<int> counter{0};
        prefix_ = L"PmbSilent-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(counter++);
        up_ = CreateEventW(nullptr, TRUE, FALSE, SilentEventName(prefix_, L"up").c_str());
        end_ = CreateEventW(nullptr, TRUE, FALSE, SilentEventName(prefix_, L"end").c_str());
        folder_ = pmbtest::FreshFolder();
        SetEnvironmentVariableW(L"PMB_SILENT_NAME", prefix_.c_str());
        SetEnvironmentVariableW(L"GTEST_FILTER", L"BrowserChildProcess.DISABLED_SilentBrowser");
        SetEnvironmentVariableW(L"GTEST_ALSO_RUN_DISABLED_TESTS", L"1");
        thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
        // Until the program runs, the start may not have begun to wait; a generous deadline
        // only keeps a broken start from hanging the test.
        HANDLE either[] = {up_, thread_};
        running_ = WaitForMultipleObjects(2, either, FALSE, 120000) == WAIT_OBJECT_0;
        SetEnvironmentVariableW(L"GTEST_ALSO_RUN_DISABLED_TESTS", nullptr);
        SetEnvironmentVariableW(L"GTEST_FILTER", nullptr);
        SetEnvironmentVariableW(L"PMB_SILENT_NAME", nullptr);
    }
    ~SilentStart() { End(); }
    SilentStart(const SilentStart&) = delete;
    SilentStart& operator=(const SilentStart&) = delete;

    // The silent program runs and the layer waits for it.
    bool Running() const { return running_; }
    bool StillWaiting() const { return running_ && !returned_; }
    // Ends the program; the start's answer.
    HRESULT End() {
        if (thread_) {
            SetEvent(end_);
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
            CloseHandle(up_);
            CloseHandle(end_);
        }
        return result_;
    }

private:
    static DWORD WINAPI Main(void* self) {
        auto* start = static_cast<SilentStart*>(self);
        start->result_ = pmb::CreateEnvironment(SelfPath().c_str(), start->folder_.c_str(),
                                                [](HRESULT, pmb::Environment*) { return S_OK; });
        start->returned_ = true;
        return 0;
    }

    std::wstring prefix_, folder_;
    HANDLE up_ = nullptr, end_ = nullptr, thread_ = nullptr;
    bool running_ = false;
    std::atomic<bool> returned_{false};
    HRESULT result_ = E_PENDING;
};

// A message of the test's own behind everything already posted to this thread.
constexpr LPARAM kMarkerTag = 0x504D424D;
void PostMarker() {
    PostThreadMessageW(GetCurrentThreadId(), pmb::kLastLayerMessage, 0, kMarkerTag);
}

// Dispatches the layer's messages posted before the marker; true when the marker was still
// queued (nothing in between took it out).
bool DispatchUpToMarker() {
    MSG msg;
    while (
        PeekMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage, PM_REMOVE)) {
        if (msg.hwnd == nullptr && msg.message == pmb::kLastLayerMessage &&
            msg.lParam == kMarkerTag)
            return true;
        DispatchMessageW(&msg);
    }
    return false;
}

TEST(BrowserFailures, MissingExecutableIsFileNotFound) {
    bool called = false;
    const HRESULT hr =
        pmb::CreateEnvironment(L"Z:\\no\\such\\browser.exe", pmbtest::FreshFolder().c_str(),
                               [&](HRESULT, pmb::Environment*) { return called = true, S_OK; });
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    std::wstring version;
    EXPECT_EQ(pmb::GetAvailableBrowserVersionString(L"/no/such/browser", &version),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // A completion would have been posted during the call, ahead of the marker.
    PostMarker();
    EXPECT_TRUE(DispatchUpToMarker());
    EXPECT_FALSE(called);
}

TEST(BrowserFailures, ProgramThatIsNoBrowserFailsWithoutWaiting) {
    SilentStart silent;
    ASSERT_TRUE(silent.Running()) << "the silent program did not start";
    bool called = false;
    const HRESULT hr =
        pmb::CreateEnvironment(L"/bin/true", pmbtest::FreshFolder().c_str(),
                               [&](HRESULT, pmb::Environment*) { return called = true, S_OK; });
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED));
    EXPECT_TRUE(silent.StillWaiting()) << "not the start time-out";
    PostMarker();
    EXPECT_TRUE(DispatchUpToMarker());
    EXPECT_FALSE(called);
    // The silent start ends with its program: the end of a Windows program is seen too.
    EXPECT_EQ(silent.End(), HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED));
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
    const HRESULT hr =
        pmb::CreateEnvironment(nullptr, folder, [](HRESULT, pmb::Environment*) { return S_OK; });
    printf("create %08lx\n", static_cast<unsigned long>(hr));
}

TEST(BrowserFailures, FolderHeldByAnotherProcessIsRefused) {
    const std::wstring folder = pmbtest::FreshFolder();
    const auto environment = pmbtest::StartEnvironment(folder);
    ASSERT_TRUE(environment);
    SilentStart silent;
    ASSERT_TRUE(silent.Running()) << "the silent program did not start";
    SetEnvironmentVariableW(L"PMB_HELD_FOLDER", folder.c_str());
    const ChildResult child =
        RunChild(SelfPath(), {L"--gtest_filter=BrowserChildProcess.DISABLED_TryHeldFolder",
                              L"--gtest_also_run_disabled_tests"});
    SetEnvironmentVariableW(L"PMB_HELD_FOLDER", nullptr);
    // The whole second process, its refusal included, came and went within one start wait.
    EXPECT_TRUE(silent.StillWaiting()) << "the refusal waited for a start";
    const auto values = child.Values();
    ASSERT_EQ(values.count("create"), 1u) << child.output;
    EXPECT_EQ(values.at("create"), "80070005");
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
    // The browser itself still answers (the question needs no page's script); by the time its
    // answer is in, the endless script has not been given up on.
    bool answered = false;
    std::wstring product;
    ASSERT_HRESULT_SUCCEEDED(page.view()->CallDevToolsProtocolMethod(
        L"Browser.getVersion", L"{}", [&](HRESULT e, const wchar_t* json) {
            answered = SUCCEEDED(e);
            product = json ? json : L"";
            return S_OK;
        }));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return answered; }, 30000))
        << "no answer from the browser";
    EXPECT_NE(product.find(L"product"), std::wstring::npos) << product;
    EXPECT_FALSE(done);
    pmb::KillUnixProcess(pid, 10000);
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return done; }, 15000))
        << "the pending script never ended";
    EXPECT_TRUE(FAILED(outcome));
    // Later calls fail with their return value: nothing waits on the thread's queue (a marker
    // posted before them is still there after them) and no completion comes afterwards.
    bool laterCalled = false;
    PostMarker();
    const HRESULT later = page.view()->ExecuteScript(
        L"1", [&](HRESULT, const wchar_t*) { return laterCalled = true, S_OK; });
    EXPECT_TRUE(FAILED(later));
    EXPECT_TRUE(FAILED(page.controller()->PutBounds({0, 0, 10, 10})));
    EXPECT_EQ(environment->CreateController(page.parent(),
                                            [](HRESULT, pmb::Controller*) { return S_OK; }),
              HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED));
    EXPECT_TRUE(DispatchUpToMarker()) << "a failing call waited on the queue";
    PostMarker();
    EXPECT_TRUE(DispatchUpToMarker());
    EXPECT_FALSE(laterCalled);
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
