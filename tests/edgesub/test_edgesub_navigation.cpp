// A document loaded from a file is never replaced by a navigation it starts itself: a mail's
// refresh to another address, to another file or back to its own file is refused and the
// document stays. (A blank page is no request the filter ever sees: the editor disarms a mail's
// refresh directives before the mail reaches the engine.)
#include <gtest/gtest.h>

#include <string>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"

namespace edgesub_navigation {

using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpUntil;
using edgesub_harness::UnixPathOf;

struct HostileHead {
    const char* name;
    std::string head;
};

class DocumentNavigation : public ::testing::TestWithParam<HostileHead> {};

TEST_P(DocumentNavigation, IsRefusedAndTheDocumentStays) {
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    auto* cedge = static_cast<edgesub::CEdge*>(edge.Handle());
    ASSERT_TRUE(edgesub_harness::WriteFileBytes(edge.PathOf(L"other.html"),
                                                "<html><body>OTHER PAGE</body></html>"));
    std::string head = GetParam().head;
    const size_t at = head.find("OTHER");
    if (at != std::string::npos)
        head.replace(at, 5, "file://" + UnixPathOf(edge.PathOf(L"other.html")));
    const unsigned before = cedge->refusedNavigations;
    ASSERT_TRUE(edge.Load("<html><head>" + head + "</head><body><p>THE MAIL TEXT</p></body></html>",
                          L"hostile.html"));
    ASSERT_TRUE(PumpUntil([&] { return cedge->refusedNavigations > before; })) << GetParam().name;
    EXPECT_EQ(edge.Eval(L"document.body.textContent"), L"THE MAIL TEXT") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Mails, DocumentNavigation,
    ::testing::Values(
        HostileHead{"RefreshToAServer",
                    "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/x\">"},
        HostileHead{"RefreshToItself", "<meta http-equiv=\"Refresh\" content=\"0\">"},
        HostileHead{"RefreshToAnotherFile",
                    "<meta http-equiv=\"refresh\" content=\"0;url=OTHER\">"}),
    [](const ::testing::TestParamInfo<HostileHead>& info) { return info.param.name; });

}  // namespace edgesub_navigation
