// Lines as they come in real Japanese mail: quoted replies, signatures, ISO-2022-JP runs, links
// at line ends and beside full-width punctuation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TextFixture.h"

namespace {

// One parameter row: name becomes the test's name through the name generator at the end of the
// instantiation, and source and expected are compared byte for byte after conversion.
struct MailLine {
    const char* name;
    std::string source;    // extended Shift_JIS
    std::string expected;  // extended Shift_JIS
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const MailLine& c, std::ostream* os) { *os << c.name; }

// Turns readable wide literals into the byte strings that the converter reads and writes.
std::string S(const std::wstring& w) { return Sjis(w); }
// Builds an anchor in the shape the converter writes: the href in double quotes and the text
// between the tags. Addresses expect a "mailto:" href while their text stays the bare address.
std::string Link(const std::string& href, const std::string& text) {
    return "<a href=\"" + href + "\">" + text + "</a>";
}
// A line break in the source closes one DIV and opens the next, so "a\r\nb" is expected as "a" +
// kNext + "b".
const std::string kNext = "</DIV>\r\n<DIV>";

// ConversionTest supplies Convert; the parameter interface feeds one MailLine to each test.
class MailLines : public ConversionTest, public ::testing::WithParamInterface<MailLine> {};

// Convert is called with only the source, so every row relies on its default link mode, charset
// and form.
TEST_P(MailLines, Convert) { EXPECT_EQ(Convert(GetParam().source), GetParam().expected); }

// In IsoRunHoldingLessThan the '<' between ESC $ B and ESC ( B is part of the run and stays raw,
// while the URL after the shift back is linked. In IndentedTable, runs of spaces alternate space
// and &nbsp;: two spaces give " &nbsp;" and four give " &nbsp; &nbsp;".
INSTANTIATE_TEST_SUITE_P(
    Lines, MailLines,
    ::testing::Values(
        MailLine{"QuotedReply", S(L"> 田中様、お世話になります。"),
                 S(L"&gt; 田中様、お世話になります。")},
        MailLine{"DoubleQuoted", S(L">> 資料は「http://example.co.jp/doc」です"),
                 S(L"&gt;&gt; 資料は「") +
                     Link("http://example.co.jp/doc", "http://example.co.jp/doc") + S(L"」です")},
        MailLine{"SignatureSeparator", "-- \r\n" + S(L"山田太郎 <yamada@example.jp>"),
                 "--&nbsp;" + kNext + S(L"山田太郎 &lt;") +
                     Link("mailto:yamada@example.jp", "yamada@example.jp") + "&gt;"},
        MailLine{"AddressInFullWidthParentheses", S(L"営業部（sales@example.co.jp）まで"),
                 S(L"営業部（") + Link("mailto:sales@example.co.jp", "sales@example.co.jp") +
                     S(L"）まで")},
        MailLine{"UrlAtLineEnd", S(L"詳細：http://example.com/a/b.html\r\n以上"),
                 S(L"詳細：") + Link("http://example.com/a/b.html", "http://example.com/a/b.html") +
                     kNext + S(L"以上")},
        MailLine{"UrlThenFullStop", S(L"こちら、https://example.org/。"),
                 S(L"こちら、") + Link("https://example.org/", "https://example.org/") + S(L"。")},
        MailLine{"IsoRunBesideAddress", "\x1b$B$3$s$K$A$O\x1b(B <a@b.jp>",
                 "\x1b$B$3$s$K$A$O\x1b(B &lt;" + Link("mailto:a@b.jp", "a@b.jp") + "&gt;"},
        MailLine{"IsoRunHoldingLessThan", "\x1b$B<C;R\x1b(Bhttp://a.jp",
                 "\x1b$B<C;R\x1b(B" + Link("http://a.jp", "http://a.jp")},
        MailLine{"IndentedTable", S(L"  項目    金額"), S(L" &nbsp;項目 &nbsp; &nbsp;金額")},
        MailLine{"HeaderLikeLine", S(L"From: \"鈴木\" <suzuki@example.ne.jp>"),
                 S(L"From: &#34;鈴木&#34; &lt;") +
                     Link("mailto:suzuki@example.ne.jp", "suzuki@example.ne.jp") + "&gt;"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
