// A mail never navigates the IE view away by itself: a refresh to another address, to another
// file or back to its own file is refused and the mail stays shown. The view's own navigations
// still go through. (A blank page is no request the view ever sees: the editor disarms a mail's
// refresh directives before the mail reaches the engine.)
#include <gtest/gtest.h>

#include <string>

#include "IeViewHarness.h"
#include "tests/support/RefreshHeads.h"

namespace ieview_test {
namespace {

using refresh_heads::RefreshHead;

class DocumentNavigation : public ::testing::TestWithParam<RefreshHead> {};

TEST_P(DocumentNavigation, IsRefusedAndTheMailStays) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    const std::wstring other = WriteDocument(L"other.html", "<html><body>OTHER PAGE</body></html>");
    std::string url = "file:///";
    for (wchar_t c : other) url += c == L'\\' ? '/' : static_cast<char>(c);
    const unsigned before = editor.View()->RefusedNavigations();
    ASSERT_TRUE(editor.LoadHtml(refresh_heads::MailWith(GetParam(), url), L"hostile.html"));
    // The refused navigation is the proof that the document tried: wait for it, then look.
    ASSERT_TRUE(PumpUntil([&] { return editor.View()->RefusedNavigations() > before; }))
        << GetParam().name;
    EXPECT_NE(editor.BodyHtml().find(L"THE MAIL TEXT"), std::wstring::npos) << GetParam().name;
    EXPECT_EQ(editor.BodyHtml().find(L"OTHER PAGE"), std::wstring::npos) << GetParam().name;
    // The view's own navigation is not mistaken for one of the document's.
    ASSERT_TRUE(editor.LoadHtml("<html><body>NEXT MAIL</body></html>", L"next.html"));
    EXPECT_NE(editor.BodyHtml().find(L"NEXT MAIL"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Mails, DocumentNavigation,
                         ::testing::ValuesIn(refresh_heads::kRefreshHeads), refresh_heads::NameOf);

}  // namespace
}  // namespace ieview_test
