// Faults: a browser that dies in the middle of a wait, a browser that does not exist, a view
// that never appears, and a script completion that arrives after its wait gave up. Each runs
// with a profile of its own so that the browser it breaks is its own.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <thread>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"

namespace edgesub_faults {

using edgesub_harness::EdgeInstance;
using edgesub_harness::KillUnixProcess;
using edgesub_harness::Library;
using edgesub_harness::PumpFor;
using edgesub_harness::ScratchAppData;

const PmEngineFunctionTable& T() { return *Library().table; }

std::wstring TakeBstr(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    return result;
}

// Keeps the page's only thread busy for ms, without waiting for it.
void BlockPage(EdgeInstance& edge, int ms) {
    auto* e = static_cast<edgesub::CEdge*>(edge.Handle());
    std::wstring params = L"{\"expression\":\"(() => {var t = Date.now() + " + std::to_wstring(ms) +
                          L";while (Date.now() < t) {}})()\"}";
    e->view->CallDevToolsProtocolMethod(L"Runtime.evaluate", params.c_str(), nullptr);
}

TEST(Faults, ALateCompletionIsDiscardedAndTheNextWaitWorks) {
    ScratchAppData profile;
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>late</p></body></html>"));
    BlockPage(edge, 3000);
    DWORD start = GetTickCount();
    EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<null>");
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 2500u) << "the wait gives up after one more slice past the first second";
    wchar_t buffer[32];
    wmemset(buffer, L'#', 32);
    // The late answers arrive while these run; none of them may land in a later call's result.
    PumpFor(2500);
    EXPECT_EQ(T().GetSelectionText(edge.Handle(), buffer, 32), 1);
    EXPECT_STREQ(buffer, L"\"\"");
    EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<p>late</p>");
}

TEST(Faults, ABrowserKilledDuringAWaitEndsTheWaitAndLaterCallsFailCleanly) {
    ScratchAppData profile;
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>doomed</p></body></html>"));
    DWORD pid = edge.BrowserProcessId();
    ASSERT_NE(pid, 0u);
    BlockPage(edge, 5000);
    std::thread killer([pid] {
        Sleep(300);
        KillUnixProcess(pid);
    });
    DWORD start = GetTickCount();
    EXPECT_EQ(TakeBstr(T().GetBodyInnerHTML(edge.Handle())), L"<null>");
    EXPECT_LT(GetTickCount() - start, 2500u);
    killer.join();
    PumpFor(500);
    start = GetTickCount();
    EXPECT_EQ(T().IsSelecting(edge.Handle()), 0);
    EXPECT_EQ(T().IsBusy(edge.Handle()), 0);
    wchar_t buffer[8];
    EXPECT_EQ(T().GetSelectionText(edge.Handle(), buffer, 8), 0);
    EXPECT_LT(GetTickCount() - start, 500u) << "refused scripts are not waited for";
    EXPECT_EQ(T().ReplaceBodyInnerHTML(edge.Handle(), L"<p>x</p>"), 0);
    EXPECT_EQ(TakeBstr(T().GetDocumentSourceBSTR(edge.Handle())), L"<null>");
    EXPECT_EQ(T().ProcessCommand(edge.Handle(), 40119), 1);
    EXPECT_EQ(T().IsCommandExecuting(edge.Handle()), 0) << "a refused command leaves no busy flag";
}

TEST(Faults, AMissingBrowserFailsCreationWithTheEnvironmentCode) {
    ScratchAppData profile;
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
    EdgeInstance first;
    ASSERT_TRUE(first.Ready());
    DWORD pid = first.BrowserProcessId();
    ASSERT_NE(pid, 0u);
    TestHost host;
    PmEdgeHandle second = T().CreateEdge(host.ParentWindow());
    ASSERT_NE(second, nullptr) << "joins the running browser";
    KillUnixProcess(pid);
    T().GetEdgeSubLastError();
    DWORD start = GetTickCount();
    EXPECT_EQ(T().WaitWebViewReady(second), 0);
    DWORD waited = GetTickCount() - start;
    EXPECT_EQ(T().GetEdgeSubLastError(), 10915u);
    EXPECT_GE(waited, 30000u);
    EXPECT_LT(waited, 32000u);
    EXPECT_EQ(T().IsWebViewReady(second), 0);
    T().DestroyEdge(second);
}

}  // namespace edgesub_faults
