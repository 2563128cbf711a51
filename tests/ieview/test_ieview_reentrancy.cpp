// The IE-engine view's synchronous calls and the host: the host's messages wait until a document
// call is over, and a view start that timed out stays harmless when its page comes late. The
// waits' clock is this program's (tests/support/WaitClock.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "IeViewHarness.h"
#include "platform/htmlview/HtmlView.h"
#include "tests/support/TestWindows.h"
#include "tests/support/WaitClock.h"

extern "C" __declspec(dllexport) DWORD PmbWaitClock() { return pmtest::WaitClock::Read(); }

namespace {

using ieview_test::PumpUntil;
using pmtest::ScopedWaitClock;
using pmtest::WaitClock;

// A message the host posts to its own window, inside the range the browser layer uses too.
constexpr UINT kHostMessage = WM_USER + 7;

// A host's top-level window, noting for each kHostMessage whether a document call was running.
class HostWindow : public pmtest::CallWatchWindow {
public:
    HostWindow() : CallWatchWindow(kHostMessage, true) {}
};

// A view in the host window with a document loaded; null when that fails (*error tells why).
std::unique_ptr<pmv::View> LoadedView(HWND parent, const std::string& html, HRESULT* error) {
    auto view = pmv::View::Create(parent, RECT{0, 0, 400, 300}, WS_CHILD | WS_VISIBLE, 0, error);
    if (!view) return nullptr;
    bool complete = false;
    view->SetDocumentComplete([&complete](const std::wstring&) { complete = true; });
    const std::wstring path = ieview_test::WriteDocument(L"reentrancy.html", html);
    *error = view->Navigate(path.c_str());
    const bool loaded = SUCCEEDED(*error) && PumpUntil([&] { return complete; });
    view->SetDocumentComplete(nullptr);
    if (!loaded) return nullptr;
    return view;
}

// Keeps the page's only thread busy for ms, without waiting for it: a document call made now
// waits that long.
void BlockPage(pmv::View* view, int ms) {
    view->Post(L"(() => { const t = Date.now() + " + std::to_wstring(ms) +
               L"; while (Date.now() < t) {} })()");
}

TEST(IeViewReentrancy, HostMessagesQueuedDuringADocumentCallRunAfterIt) {
    struct Case {
        const char* name;
        bool fromAnotherThread;  // else posted before the call
    };
    for (const Case c : {Case{"posted before the call", false},
                         Case{"posted by another thread while the call waits", true}}) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        HRESULT hr = E_FAIL;
        auto view = LoadedView(host.Handle(), "<p>calm</p>", &hr);
        ASSERT_TRUE(view) << std::hex << hr;
        BlockPage(view.get(), 700);
        ScopedWaitClock counted(WaitClock::kReal);
        std::thread poster =
            pmtest::PostDuringWait(counted, c.fromAnotherThread, host.Handle(), kHostMessage);
        std::wstring body;
        host.inCall = true;
        EXPECT_HRESULT_SUCCEEDED(view->GetDocument()->GetBodyInnerHtml(&body));
        host.inCall = false;
        if (poster.joinable()) poster.join();
        EXPECT_EQ(body, L"<p>calm</p>");
        ASSERT_TRUE(PumpUntil([&] { return !host.seen.empty(); }));
        EXPECT_EQ(host.seen, std::vector<bool>{false}) << "the host's message ran inside the call";
    }
}

TEST(IeViewReentrancy, AHostMessageThatEndsTheViewRunsAfterTheCall) {
    HostWindow host;
    HRESULT hr = E_FAIL;
    auto view = LoadedView(host.Handle(), "<p>last words</p>", &hr);
    ASSERT_TRUE(view) << std::hex << hr;
    // What a host does when its window closes: the editor's view goes, then the window.
    host.onMessage = [&] {
        view.reset();
        DestroyWindow(host.Handle());
    };
    PostMessageW(host.Handle(), kHostMessage, 0, 0);
    std::wstring body;
    EXPECT_HRESULT_SUCCEEDED(view->GetDocument()->GetBodyInnerHtml(&body));
    EXPECT_EQ(body, L"<p>last words</p>");
    ASSERT_TRUE(PumpUntil([&] { return view == nullptr; }));
    EXPECT_FALSE(IsWindow(host.Handle()));
    // The program goes on: a new view in a new window starts and loads.
    HostWindow next;
    auto again = LoadedView(next.Handle(), "<p>again</p>", &hr);
    ASSERT_TRUE(again) << std::hex << hr;
    EXPECT_HRESULT_SUCCEEDED(again->GetDocument()->GetBodyInnerHtml(&body));
    EXPECT_EQ(body, L"<p>again</p>");
}

TEST(IeViewReentrancy, AStartThatTimedOutClosesItsPageWhenItComesLate) {
    HostWindow host;
    HRESULT hr = E_FAIL;
    // With the browser running, the next view's start waits for its page only.
    auto first = LoadedView(host.Handle(), "<p>first</p>", &hr);
    ASSERT_TRUE(first) << std::hex << hr;
    const unsigned lateBefore = pmv::LateStartsClosed();
    {
        // The wait's first look at its clock is 30 s after it began: it gives up before the
        // page can have come.
        ScopedWaitClock clock(WaitClock::kTicking, 30000);
        auto timedOut =
            pmv::View::Create(host.Handle(), RECT{0, 0, 200, 100}, WS_CHILD | WS_VISIBLE, 0, &hr);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        EXPECT_EQ(clock.Reads(), 2) << "the start and the one look that ran out of time";
    }
    // The page's start completes now, for a view that is gone: its state and its waiting call
    // are no more, and the page it brings is closed.
    ASSERT_TRUE(PumpUntil([&] { return pmv::LateStartsClosed() == lateBefore + 1; }));
    // The program goes on: the first view answers, and a new view starts and loads.
    std::wstring body;
    EXPECT_HRESULT_SUCCEEDED(first->GetDocument()->GetBodyInnerHtml(&body));
    EXPECT_EQ(body, L"<p>first</p>");
    auto next = LoadedView(host.Handle(), "<p>next</p>", &hr);
    ASSERT_TRUE(next) << std::hex << hr;
    EXPECT_HRESULT_SUCCEEDED(next->GetDocument()->GetBodyInnerHtml(&body));
    EXPECT_EQ(body, L"<p>next</p>");
}

}  // namespace
