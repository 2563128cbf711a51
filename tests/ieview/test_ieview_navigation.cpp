// A mail never navigates the IE view away by itself: a refresh to another address, to another
// file or back to its own file is refused and the mail stays shown. The view's own navigations
// still go through. (A blank page is no request the view ever sees: the editor disarms a mail's
// refresh directives before the mail reaches the engine.)
#include <gtest/gtest.h>

#include <string>

#include "IeViewHarness.h"

namespace ieview_test {
namespace {

struct HostileHead {
    const char* name;
    std::string head;
};

class DocumentNavigation : public ::testing::TestWithParam<HostileHead> {};

TEST_P(DocumentNavigation, IsRefusedAndTheMailStays) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    const std::wstring other = WriteDocument(L"other.html", "<html><body>OTHER PAGE</body></html>");
    std::string head = GetParam().head;
    const size_t at = head.find("OTHER");
    if (at != std::string::npos) {
        std::string url = "file:///";
        for (wchar_t c : other) url += c == L'\\' ? '/' : static_cast<char>(c);
        head.replace(at, 5, url);
    }
    const unsigned before = editor.View()->RefusedNavigations();
    ASSERT_TRUE(
        editor.LoadHtml("<html><head>" + head + "</head><body><p>THE MAIL TEXT</p></body></html>",
                        L"hostile.html"));
    // The refused navigation is the proof that the document tried: wait for it, then look.
    ASSERT_TRUE(PumpUntil([&] { return editor.View()->RefusedNavigations() > before; }))
        << GetParam().name;
    EXPECT_NE(editor.BodyHtml().find(L"THE MAIL TEXT"), std::wstring::npos) << GetParam().name;
    EXPECT_EQ(editor.BodyHtml().find(L"OTHER PAGE"), std::wstring::npos) << GetParam().name;
    // The view's own navigation is not mistaken for one of the document's.
    ASSERT_TRUE(editor.LoadHtml("<html><body>NEXT MAIL</body></html>", L"next.html"));
    EXPECT_NE(editor.BodyHtml().find(L"NEXT MAIL"), std::wstring::npos);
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

}  // namespace
}  // namespace ieview_test
