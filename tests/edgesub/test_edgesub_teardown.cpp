// An instance destroyed while what it started is still on its way: scripts it did not wait for,
// a navigation, and messages the page keeps posting. The answers and events that come after the
// instance is gone must be dropped, and the process must stay able to make new instances. The
// page is idle, so the scripts answer right after the instance went, before its page closes. Each
// case runs on a profile of its own, so the instance holds its browser's last view and the
// browser closes while those answers are still due.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "EdgeHarness.h"

namespace edgesub_teardown {

using edgesub_harness::EdgeInstance;
using edgesub_harness::Library;
using edgesub_harness::PumpFor;
using edgesub_harness::ScratchAppData;

const PmEngineFunctionTable& T() { return *Library().table; }

struct InFlight {
    const char* name;
    void (*start)(EdgeInstance& edge);
};

void StartRestoreSelection(EdgeInstance& edge) {
    EXPECT_EQ(T().RestoreSelection(edge.Handle()), 1);
}

void StartHide(EdgeInstance& edge) { EXPECT_EQ(T().ShowHide(edge.Handle(), 0), 1); }

void StartFormatting(EdgeInstance& edge) {
    EXPECT_EQ(T().ExecCommandValue(edge.Handle(), L"bold", L""), 1);
    EXPECT_EQ(T().RestoreSelection(edge.Handle()), 1);
}

void StartNavigation(EdgeInstance& edge) {
    std::string next;
    for (wchar_t c : edge.PathOf(L"page.html")) next.push_back(static_cast<char>(c));  // ASCII
    EXPECT_EQ(T().Navigate(edge.Handle(), next.c_str()), 1);
    EXPECT_EQ(T().RestoreSelection(edge.Handle()), 1);
}

const InFlight kCases[] = {
    {"RestoreSelection", StartRestoreSelection},
    {"Hide", StartHide},
    {"FormattingAndSelection", StartFormatting},
    {"NavigationAndSelection", StartNavigation},
};

class DestroyedInFlight : public ::testing::TestWithParam<InFlight> {};

TEST_P(DestroyedInFlight, LateAnswersAndEventsAreDroppedAndANewInstanceWorks) {
    ScratchAppData profile;
    ASSERT_TRUE(profile.Took()) << profile.Describe().c_str();
    {
        EdgeInstance edge;
        ASSERT_TRUE(edge.Ready());
        ASSERT_TRUE(edge.Load("<html><body><p>first</p></body></html>"));
        // Messages keep coming from the page until its session ends.
        ASSERT_EQ(edge.Eval(L"(setInterval(() => chrome.webview.postMessage('click'), 5), 'on')"),
                  L"on");
        ASSERT_TRUE(edgesub_harness::PumpUntil([&] { return edge.Log().clicks > 0; }, 3000));
        GetParam().start(edge);
        edge.Destroy();
        // The answers and the browser's end arrive while this pumps.
        PumpFor(2500);
    }
    EdgeInstance next;
    ASSERT_TRUE(next.Ready());
    ASSERT_TRUE(next.Load("<html><body><p>second</p></body></html>"));
    BSTR body = T().GetBodyInnerHTML(next.Handle());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::wstring(body, SysStringLen(body)), L"<p>second</p>");
    SysFreeString(body);
}

INSTANTIATE_TEST_SUITE_P(Teardown, DestroyedInFlight, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InFlight>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace edgesub_teardown
