// The engine library's synchronous table calls and the client: the client's messages wait until
// a call is over, so none of them runs inside it (or ends the instance under it).
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"
#include "tests/support/TestWindows.h"
#include "tests/support/WaitClock.h"

namespace edgesub_reentrancy {

using edgesub_harness::BlockPage;
using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpUntil;
using edgesub_harness::TakeBstr;
using pmtest::ScopedWaitClock;
using pmtest::WaitClock;

// A message a client posts to its own window, inside the range the browser layer uses too.
constexpr UINT kClientMessage = WM_USER + 9;

// A client's window, noting for each kClientMessage whether a table call was running.
class ClientWindow : public pmtest::CallWatchWindow {
public:
    ClientWindow() : CallWatchWindow(kClientMessage, false) {}
};

TEST(Reentrancy, ClientMessagesQueuedDuringATableCallRunAfterIt) {
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(edge.Load("<html><body><p>calm</p></body></html>"));
    struct Case {
        const char* name;
        bool fromAnotherThread;  // else posted before the call
    };
    for (const Case c : {Case{"posted before the call", false},
                         Case{"posted by another thread while the call waits", true}}) {
        SCOPED_TRACE(c.name);
        ClientWindow client;
        // The call waits for the page for a while; its clock stands still, so it ends only on
        // its answer.
        BlockPage(edge, 500);
        ScopedWaitClock frozen(WaitClock::kFrozen);
        std::thread poster =
            pmtest::PostDuringWait(frozen, c.fromAnotherThread, client.Handle(), kClientMessage);
        client.inCall = true;
        const std::wstring body = TakeBstr(edge.T().GetBodyInnerHTML(edge.Handle()));
        client.inCall = false;
        if (poster.joinable()) poster.join();
        EXPECT_EQ(body, L"<p>calm</p>");
        ASSERT_TRUE(PumpUntil([&] { return !client.seen.empty(); }));
        EXPECT_EQ(client.seen, std::vector<bool>{false}) << "the client's message ran in the call";
    }
}

TEST(Reentrancy, AClientMessageThatDestroysTheInstanceRunsAfterTheCall) {
    auto edge = std::make_unique<EdgeInstance>();
    ASSERT_TRUE(edge->Ready());
    ASSERT_TRUE(edge->Load("<html><body><p>last words</p></body></html>"));
    const PmEngineFunctionTable& table = edge->T();
    PmEdgeHandle handle = edge->Handle();
    ClientWindow client;
    // What a client does when its window closes: the engine instance goes.
    client.onMessage = [&] { edge->Destroy(); };
    PostMessageW(client.Handle(), kClientMessage, 0, 0);
    EXPECT_EQ(TakeBstr(table.GetBodyInnerHTML(handle)), L"<p>last words</p>");
    ASSERT_TRUE(PumpUntil([&] { return edge->Handle() == nullptr; }));
    edge.reset();
    // The program goes on: a new instance starts and loads.
    EdgeInstance next;
    ASSERT_TRUE(next.Ready());
    ASSERT_TRUE(next.Load("<html><body><p>again</p></body></html>"));
    EXPECT_EQ(TakeBstr(next.T().GetBodyInnerHTML(next.Handle())), L"<p>again</p>");
}

}  // namespace edgesub_reentrancy
