// Faults: a browser that dies in the middle of a wait, a browser that does not exist, a view
// that never appears, and a script completion that arrives after its wait gave up. Each runs
// with a profile of its own so that the browser it breaks is its own. Time-outs are checked on
// the waits' own clock (tests/support/WaitClock.h), which this program exports.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <memory>
#include <thread>
#include <vector>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"
#include "tests/support/WaitClock.h"

extern "C" __declspec(dllexport) DWORD PmbWaitClock() { return pmtest::WaitClock::Read(); }

namespace edgesub_faults {

using edgesub_harness::EdgeInstance;
using edgesub_harness::BlockPage;
using edgesub_harness::KillUnixProcess;
using edgesub_harness::Library;
using edgesub_harness::ScratchAppData;
using edgesub_harness::TakeBstr;
using pmtest::ScopedWaitClock;
using pmtest::WaitClock;

const PmEngineFunctionTable& T() { return *Library().table; }


TEST(Faults, ALateCompletionIsDiscardedAndTheNextWaitWorks) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>late</p></body></html>"));
    BlockPage(edge, 4000);
    {
        // Each look is 100 ms later on the wait's clock: the wait runs out after 16 looks, long
        // before the page is free again.
        ScopedWaitClock clock(WaitClock::kTicking, 100);
        EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<null>");
        EXPECT_GE(clock.Elapsed(), 1500u) << "the first second, then one more slice";
        EXPECT_LT(clock.Elapsed(), 1600u) << "given up at the first look past the slice";
    }
    wchar_t buffer[32];
    wmemset(buffer, L'#', 32);
    // The late answer arrives inside the next call's wait, which the clock lets end only on its
    // own answer; it must not land in that call's result.
    ScopedWaitClock frozen(WaitClock::kFrozen);
    EXPECT_EQ(T().GetSelectionText(edge.Handle(), buffer, 32), 1);
    EXPECT_STREQ(buffer, L"\"\"");
    EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<p>late</p>");
}

// A save reads the whole document: a page still busy after the usual second and a half is
// waited for (a large mail on a busy machine), and only a page silent for half a minute is given
// up, its late answer never landing in a later call.
TEST(Faults, TheDocumentReadWaitsForABusyPageAndGivesUpOnlyAfterHalfAMinute) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>kept</p></body></html>"));
    BlockPage(edge, 3000);
    {
        ScopedWaitClock real(WaitClock::kReal);
        std::wstring source = TakeBstr(T().GetDocumentSourceBSTR(edge.Handle()));
        EXPECT_NE(source.find(L"<p>kept</p>"), std::wstring::npos) << source.c_str();
    }
    BlockPage(edge, 3000);
    {
        // Each look is a second later on the wait's clock: half a minute passes long before the
        // page is free again.
        ScopedWaitClock clock(WaitClock::kTicking, 1000);
        EXPECT_EQ(TakeBstr(T().GetDocumentSourceBSTR(edge.Handle())), L"<null>");
        EXPECT_GE(clock.Elapsed(), 30000u);
        EXPECT_LT(clock.Elapsed(), 32000u) << "given up at the first look past the patience";
    }
    ScopedWaitClock frozen(WaitClock::kFrozen);
    EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<p>kept</p>");
}

TEST(Faults, ABrowserKilledDuringAWaitEndsTheWaitAndLaterCallsFailCleanly) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>doomed</p></body></html>"));
    DWORD pid = edge.BrowserProcessId();
    ASSERT_NE(pid, 0u);
    BlockPage(edge, 5000);
    {
        // The wait's clock stands still and the page answers only after 5 s: nothing but the
        // browser's end can end this wait with nothing.
        ScopedWaitClock frozen(WaitClock::kFrozen);
        std::thread killer([&frozen, pid] {
            // The wait has begun once it has looked at its clock.
            const DWORD since = GetTickCount();
            while (frozen.Reads() == 0 && GetTickCount() - since < 60000) Sleep(5);
            KillUnixProcess(pid);
        });
        EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<null>");
        killer.join();
    }
    {
        // A wait would look at its clock at least once.
        ScopedWaitClock counted(WaitClock::kReal);
        EXPECT_EQ(T().IsSelecting(edge.Handle()), 0);
        EXPECT_EQ(T().IsBusy(edge.Handle()), 0);
        wchar_t buffer[8];
        EXPECT_EQ(T().GetSelectionText(edge.Handle(), buffer, 8), 0);
        EXPECT_EQ(counted.Reads(), 0) << "refused scripts are not waited for";
    }
    EXPECT_EQ(T().ReplaceBodyInnerHTML(edge.Handle(), L"<p>x</p>"), 0);
    EXPECT_EQ(TakeBstr(T().GetDocumentSourceBSTR(edge.Handle())), L"<null>");
    EXPECT_EQ(T().ProcessCommand(edge.Handle(), 40119), 1);
    EXPECT_EQ(T().IsCommandExecuting(edge.Handle()), 0) << "a refused command leaves no busy flag";
}

TEST(Faults, AMissingBrowserFailsCreationWithTheEnvironmentCode) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    SetEnvironmentVariableW(L"PMH_BROWSER", L"C:\\no\\such\\browser.exe");
    TestHost host;
    T().GetEdgeSubLastError();
    EXPECT_EQ(T().CreateEdge(host.ParentWindow()), nullptr);
    EXPECT_EQ(T().GetEdgeSubLastError(), 10800u);
    EXPECT_STREQ(T().GetLastApiName(), "GetEdgeSubLastError");
    SetEnvironmentVariableW(L"PMH_BROWSER", nullptr);
}

TEST(Faults, AViewThatNeverAppearsTimesOutAfter30Seconds) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    EdgeInstance first;
    ASSERT_TRUE(first.Ready());
    DWORD pid = first.BrowserProcessId();
    ASSERT_NE(pid, 0u);
    TestHost host;
    PmEdgeHandle second = T().CreateEdge(host.ParentWindow());
    ASSERT_NE(second, nullptr) << "joins the running browser";
    KillUnixProcess(pid);
    T().GetEdgeSubLastError();
    {
        // A second per look on the wait's clock: 30 looks make the 30 s.
        ScopedWaitClock clock(WaitClock::kTicking, 1000);
        EXPECT_EQ(T().WaitWebViewReady(second), 0);
        EXPECT_GE(clock.Elapsed(), 30000u);
        EXPECT_LT(clock.Elapsed(), 31000u) << "given up at the first look past 30 s";
    }
    EXPECT_EQ(T().GetEdgeSubLastError(), 10915u);
    EXPECT_EQ(T().IsWebViewReady(second), 0);
    T().DestroyEdge(second);
}

}  // namespace edgesub_faults

namespace edgesub_faults {

// Holds a profile folder the way another process's browser does: its lock file open without
// sharing.
class HeldProfile {
public:
    explicit HeldProfile(const std::wstring& folder) {
        CreateDirectoryW(folder.c_str(), nullptr);
        lock_ = CreateFileW((folder + L"\\PmbBrowser.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                            0, nullptr, OPEN_ALWAYS, 0, nullptr);
    }
    ~HeldProfile() {
        if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
    }
    bool Held() const { return lock_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE lock_;
};

std::wstring ProfileFolder(const ScratchAppData& appData, int k) {
    std::wstring folder = appData.Local() + L"\\Kelvaro\\PmHtmleEdgeSub";
    return k >= 2 ? folder + std::to_wstring(k) : folder;
}

TEST(Faults, AProfileHeldElsewhereMovesCreationToTheNextFolder) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    CreateDirectoryW((profile.Local() + L"\\Kelvaro").c_str(), nullptr);
    HeldProfile first(ProfileFolder(profile, 1));
    ASSERT_TRUE(first.Held());
    TestHost host;
    PmEdgeHandle h = T().CreateEdge(host.ParentWindow());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(T().WaitWebViewReady(h), 1);
    auto* edge = static_cast<edgesub::CEdge*>(h);
    DWORD pid = 0;
    if (edge->environment) edge->environment->GetBrowserProcessId(&pid);
    std::wstring second = ProfileFolder(profile, 2);
    EXPECT_NE(GetFileAttributesW((second + L"\\PmbBrowser.lock").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the browser runs on PmHtmleEdgeSub2";
    T().DestroyEdge(h);
    // Ends the browser if it is still there, and waits until it is gone.
    if (pid) KillUnixProcess(pid);
}

TEST(Faults, TenProfilesHeldElsewhereFailCreation) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    CreateDirectoryW((profile.Local() + L"\\Kelvaro").c_str(), nullptr);
    std::vector<std::unique_ptr<HeldProfile>> held;
    for (int k = 1; k <= 10; ++k)
        held.push_back(std::make_unique<HeldProfile>(ProfileFolder(profile, k)));
    TestHost host;
    T().GetEdgeSubLastError();
    for (auto& h : held) ASSERT_TRUE(h->Held());
    PmEdgeHandle h = T().CreateEdge(host.ParentWindow());
    EXPECT_EQ(h, nullptr) << "attempt " << T().GetLastApiLine() - 100;
    EXPECT_EQ(T().GetEdgeSubLastError(), 10800u);
    if (h) T().DestroyEdge(h);
    EXPECT_EQ(GetFileAttributesW(ProfileFolder(profile, 11).c_str()), INVALID_FILE_ATTRIBUTES)
        << "no eleventh attempt";
}

}  // namespace edgesub_faults
