// URLs typed in the editing area become links unless AutoUrlDetect is 0.
#include <gtest/gtest.h>

#include "IeViewHarness.h"
#include "process/Settings.h"

using ieview_test::IeEditor;

namespace {

void Type(HWND window, const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(window, WM_CHAR, c, 1);
    ieview_test::PumpFor(100);
}

struct UrlCase {
    uint32_t setting;
    const wchar_t* typed;
    const wchar_t* link;  // the link expected in the body, or null for none
};

class AutoUrlDetect : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AutoUrlDetect, TypedUrl) {
    const UrlCase& c = GetParam();
    const uint32_t saved = Settings().autoUrlDetect;
    Settings().autoUrlDetect = c.setting;
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>Start</p></body></html>"));
    Settings().autoUrlDetect = saved;
    std::unique_ptr<pmv::TextRange> range;
    ASSERT_EQ(editor.Document()->CreateRange(&range), S_OK);
    bool found = false;
    ASSERT_EQ(range->FindText(L"Start", true, &found), S_OK);
    ASSERT_EQ(range->Select(), S_OK);
    SetFocus(editor.View()->ServerWindow());
    Type(editor.View()->ServerWindow(), c.typed);
    // The typed text is in the page once its last word is.
    const std::wstring tail = L"end";
    ASSERT_TRUE(ieview_test::PumpUntil(
        [&] { return editor.BodyHtml().find(tail) != std::wstring::npos; }, 10000))
        << editor.BodyHtml();
    const std::wstring body = editor.BodyHtml();
    if (c.link != nullptr) {
        EXPECT_NE(body.find(c.link), std::wstring::npos) << body;
    } else {
        EXPECT_EQ(body.find(L"<a"), std::wstring::npos) << body;
        EXPECT_NE(body.find(L"http://example.com/x"), std::wstring::npos) << body;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoUrlDetect,
    ::testing::Values(UrlCase{0, L"see http://example.com/x end", nullptr},
                      UrlCase{1, L"see http://example.com/x end",
                              L"<a href=\"http://example.com/x\">http://example.com/x</a>"},
                      // A line break ends a URL as a space does.
                      UrlCase{1, L"see http://example.com/x\rend",
                              L"<a href=\"http://example.com/x\">http://example.com/x</a>"},
                      UrlCase{1, L"www.example.org/p end",
                              L"<a href=\"http://www.example.org/p\">www.example.org/p</a>"},
                      // Not a URL of its own: a word that only contains one stays text.
                      UrlCase{1, L"xhttp://example.com/x end", nullptr}));

}  // namespace
