// A document loaded from a file is never replaced by a navigation it starts itself: a mail's
// refresh to another address, to another file or back to its own file is refused and the
// document stays. (A blank page is no request the filter ever sees: the editor disarms a mail's
// refresh directives before the mail reaches the engine.)
#include <gtest/gtest.h>

#include <string>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"
#include "tests/support/RefreshHeads.h"

namespace edgesub_navigation {

using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpUntil;
using edgesub_harness::UnixPathOf;

using refresh_heads::RefreshHead;

class DocumentNavigation : public ::testing::TestWithParam<RefreshHead> {};

TEST_P(DocumentNavigation, IsRefusedAndTheDocumentStays) {
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    auto* cedge = static_cast<edgesub::CEdge*>(edge.Handle());
    ASSERT_TRUE(edgesub_harness::WriteFileBytes(edge.PathOf(L"other.html"),
                                                "<html><body>OTHER PAGE</body></html>"));
    const std::string other = "file://" + UnixPathOf(edge.PathOf(L"other.html"));
    const unsigned before = cedge->refusedNavigations;
    ASSERT_TRUE(edge.Load(refresh_heads::MailWith(GetParam(), other), L"hostile.html"));
    ASSERT_TRUE(PumpUntil([&] { return cedge->refusedNavigations > before; })) << GetParam().name;
    EXPECT_EQ(edge.Eval(L"document.body.textContent"), L"THE MAIL TEXT") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Mails, DocumentNavigation,
                         ::testing::ValuesIn(refresh_heads::kRefreshHeads), refresh_heads::NameOf);

}  // namespace edgesub_navigation
