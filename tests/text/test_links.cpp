// Links: the URLs and addresses found in the text, the links the host marked, and how both
// behave beside Japanese punctuation whose trail bytes are ASCII letters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TextFixture.h"

namespace {

struct LinkCase {
    const char* name;
    std::wstring source;
    std::wstring expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class DetectedLinks : public ConversionTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(DetectedLinks, Converts) {
    EXPECT_EQ(Convert(Sjis(GetParam().source)), Sjis(GetParam().expected));
}

std::wstring A(const std::wstring& href, const std::wstring& text) {
    return L"<a href=\"" + href + L"\">" + text + L"</a>";
}
std::wstring Mail(const std::wstring& address) { return A(L"mailto:" + address, address); }
std::wstring Url(const std::wstring& url) { return A(url, url); }

INSTANTIATE_TEST_SUITE_P(
    Urls, DetectedLinks,
    ::testing::Values(LinkCase{"BetweenBlanks", L"see http://example.com/a now",
                               L"see " + Url(L"http://example.com/a") + L" now"},
                      LinkCase{"Https", L"HTTPS://x.example.jp", Url(L"HTTPS://x.example.jp")},
                      LinkCase{"QueryEscapedTwice", L"http://a.jp/?b=1&c=\"2\"",
                               Url(L"http://a.jp/?b=1&amp;c=") + L"&#34;2&#34;"},
                      LinkCase{"NoDot", L"http://localhost/x", L"http://localhost/x"},
                      LinkCase{"LetterBeforeScheme", L"xhttp://a.jp", L"xhttp://a.jp"},
                      LinkCase{"NoSlashes", L"http:a.jp", L"http:a.jp"},
                      LinkCase{"NothingAfterSlashes", L"http:// a.jp", L"http:// a.jp"},
                      LinkCase{"TwoInARow", L"http://a.jp http://b.jp",
                               Url(L"http://a.jp") + L" " + Url(L"http://b.jp")}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Addresses, DetectedLinks,
    ::testing::Values(
        LinkCase{"Plain", L"to a.b@example.co.jp now",
                 L"to " + Mail(L"a.b@example.co.jp") + L" now"},
        LinkCase{"TwoLetterLabel", L"x@example.jp", Mail(L"x@example.jp")},
        LinkCase{"FourDots", L"x@a.b.c.d.com", Mail(L"x@a.b.c.d.com")},
        LinkCase{"FiveDots", L"x@a.b.c.d.e.com", L"x@a.b.c.d.e.com"},
        LinkCase{"DigitInLastLabel", L"x@example.c0m", L"x@example.c0m"},
        LinkCase{"ElevenLetterLabel", L"x@a.abcdefghijk", L"x@a.abcdefghijk"},
        LinkCase{"TrailingDot", L"x@example.jp.", L"x@example.jp."},
        LinkCase{"TwoAtSigns", L"x@y@example.jp", L"x@y@example.jp"},
        LinkCase{"LocalPart31", std::wstring(31, L'a') + L"@b.jp",
                 Mail(std::wstring(31, L'a') + L"@b.jp")},
        LinkCase{"LocalPart32", std::wstring(32, L'a') + L"@b.jp",
                 std::wstring(32, L'a') + L"@b.jp"},
        LinkCase{"Length64", std::wstring(27, L'a') + L"@" + std::wstring(32, L'b') + L".com",
                 Mail(std::wstring(27, L'a') + L"@" + std::wstring(32, L'b') + L".com")},
        LinkCase{"Length65", std::wstring(27, L'a') + L"@" + std::wstring(33, L'b') + L".com",
                 std::wstring(27, L'a') + L"@" + std::wstring(33, L'b') + L".com"},
        // "&" stands in addresses: what went out as "&amp;" is taken back whole.
        LinkCase{"AmpersandInLocalPart", L"<a&b@example.jp>",
                 L"&lt;" + A(L"mailto:a&amp;b@example.jp", L"a&amp;b@example.jp") + L"&gt;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Japanese punctuation: （ 81 69 "i", ） 81 6A "j", 「 81 75 "u", 」 81 76 "v", ： 81 46 "F",
// 、 81 41 "A", 。 81 42 "B". Their trail bytes must never join a link.
INSTANTIATE_TEST_SUITE_P(
    BesidePunctuation, DetectedLinks,
    ::testing::Values(
        // "&" belongs to addresses, so the walk back from "@" passes it and must still stop at
        // the trail byte of （.
        LinkCase{"AmpersandAfterParenthesis", L"（a&b@example.jp）",
                 L"（" + A(L"mailto:a&amp;b@example.jp", L"a&amp;b@example.jp") + L"）"},
        LinkCase{"AddressInParentheses", L"（nfo@example.jp）",
                 L"（" + Mail(L"nfo@example.jp") + L"）"},
        LinkCase{"AddressAfterColon", L"連絡先：info@example.co.jp、",
                 L"連絡先：" + Mail(L"info@example.co.jp") + L"、"},
        LinkCase{"UrlAfterColon", L"URL：http://example.com/",
                 L"URL：" + Url(L"http://example.com/")},
        LinkCase{"UrlInBrackets", L"「http://example.com/」",
                 L"「" + Url(L"http://example.com/") + L"」"},
        LinkCase{"UrlBeforeFullStop", L"詳細はhttps://example.co.jp/info。",
                 L"詳細は" + Url(L"https://example.co.jp/info") + L"。"},
        LinkCase{"AddressBeforeComma", L"宛先、a@b.jp、c@d.jp。",
                 L"宛先、" + Mail(L"a@b.jp") + L"、" + Mail(L"c@d.jp") + L"。"},
        LinkCase{"FullWidthLettersStay", L"ｈｔｔｐ：／／ａ．ｊｐ", L"ｈｔｔｐ：／／ａ．ｊｐ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionTest, LeadByteBeforeTheSchemeStaysOutside) {
    // ド is 83 68, its trail byte an "h": read byte by byte, "ドttp:" would hold the scheme
    // "http" and its link would take back half of the ド. "ドttp://" must not link,
    // "ドhttp://" must.
    EXPECT_EQ(Convert(Sjis(L"ドttp://a.jp")), Sjis(L"ドttp://a.jp"));
    EXPECT_EQ(Convert(Sjis(L"ドhttp://a.jp")), Sjis(L"ド" + Url(L"http://a.jp")));
}

TEST_F(ConversionTest, MarkedLinks) {
    struct Row {
        int linkMode;
        std::string source;
        std::string expected;
    };
    const Row rows[] = {
        {kLinkDetected, "\x01http://a.jp/?x&y\x01!",
         Anchor("http://a.jp/?x&amp;y", "http://a.jp/?x&amp;y") + "!"},
        {kLinkMarked, "\x01MAILTO:x@y.jp\x01", Anchor("MAILTO:x@y.jp", "MAILTO:x@y.jp")},
        {kLinkMarked, "\x01https:<b>\x02", Anchor("https:&lt;b&gt;", "https:&lt;b&gt;")},
        {kLinkMarked,
         "\x01"
         "ftp://a.jp\x01",
         "ftp://a.jp"},
        {kLinkMarked, "\x02somebody\x03z", Anchor("mailto:somebody", "somebody") + "z"},
        {kLinkMarked, "\x04x@y.jp", Anchor("mailto:x@y.jp", "x@y.jp")},
        {kLinkMarked, "\x02 a  b \x02", Anchor("mailto: a &nbsp;b&nbsp;", " a &nbsp;b&nbsp;")},
        // Link mode 1 never looks at "@" or ":".
        {kLinkMarked, "x@y.jp http://a.jp", "x@y.jp http://a.jp"},
        {kLinkNone, "\x01http://a.jp\x01 x@y.jp", "http://a.jp x@y.jp"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Convert(row.source, row.linkMode), row.expected) << row.source;
    }
    // An escape whose last byte is 0x04 is one unit, not the end of the link.
    std::string escape = "\x1a\x80\x80\x04";
    ASSERT_TRUE(IsTextEscape(escape.c_str()));
    EXPECT_EQ(Convert("\x02" + escape + "a\x02", kLinkMarked),
              Anchor("mailto:" + escape + "a", escape + "a"));
}

// A marked link ends at a line break: the break's markup never lands inside an href, and the
// rest of the marked text up to its closing mark stays text. An empty link writes nothing.
TEST_F(ConversionTest, MarkedLinksEndAtALineBreak) {
    const std::string next = "</DIV>\r\n<DIV>";
    struct Row {
        std::string source;
        std::string expected;
    } rows[] = {
        {"\x02"
         "a\r\nb\x02",
         Anchor("mailto:a", "a") + next + "b"},
        {"\x02"
         "a\r\nb\x02"
         "c",
         Anchor("mailto:a", "a") + next + "bc"},
        {"\x01http://a.jp/\nx\x01\x01http://b.jp\x01", Anchor("http://a.jp/", "http://a.jp/") +
                                                           next + "x" +
                                                           Anchor("http://b.jp", "http://b.jp")},
        {"\x02\x02", ""},
        {"x\r\n\x02\r\n\x02", "x" + next + next},
        {"\x02\r\n\x02"
         "y",
         next + "y"},
    };
    for (const Row& row : rows) {
        const std::string html = Convert(row.source, kLinkMarked);
        EXPECT_EQ(html, row.expected) << row.source;
        // Whatever the marks, no attribute value holds markup.
        for (size_t at = html.find("href=\""); at != std::string::npos;
             at = html.find("href=\"", at + 1)) {
            const size_t end = html.find('"', at + 6);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(html.find_first_of("<>", at + 6), html.find_first_of("<>", end)) << html;
        }
    }
}

TEST_F(ConversionTest, NothingLinksWithDetectionOff) {
    Settings().autoUrlDetect = 0;
    EXPECT_EQ(Convert("\x01http://a.jp\x01 \x02x@y.jp\x02 x@y.jp http://b.jp"),
              "http://a.jp x@y.jp x@y.jp http://b.jp");
}

TEST_F(ConversionTest, NothingLinksWithoutHostPredicates) {
    Process().services = PmHostServices{};
    EXPECT_EQ(Convert("x@y.jp http://a.jp"), "x@y.jp http://a.jp");
}

}  // namespace
