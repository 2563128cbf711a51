// Double-byte characters of every charset row: a pair is kept whole only when its second byte
// can end a character, so "<", ">", "&" and the double quote behind any lead byte are escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixture.h"
#include "text/ExtSjis.h"
#include "document/MailCharset.h"

namespace {

struct Range {
    int first, last;
};

struct RowBytes {
    int row;
    std::vector<Range> lead;
    std::vector<Range> trail;
};

const RowBytes kDoubleByteRows[] = {
    {0, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},  // 932
    {8, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},  // 932
    {2, {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}},                // 936
    {3, {{0x81, 0xFE}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},                // 950
    {4, {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},  // 949
};

bool InRanges(const std::vector<Range>& ranges, int b) {
    for (const Range& r : ranges) {
        if (b >= r.first && b <= r.last) return true;
    }
    return false;
}

class DoubleByteRows : public ConversionTest, public ::testing::WithParamInterface<RowBytes> {};

TEST_P(DoubleByteRows, LeadAndTrailBytesAreTheCodePages) {
    const DoubleByteRule* rule = DoubleByteRuleOfRow(GetParam().row);
    ASSERT_NE(rule, nullptr);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(rule->lead[b], InRanges(GetParam().lead, b)) << "lead " << std::hex << b;
        EXPECT_EQ(rule->trail[b], InRanges(GetParam().trail, b)) << "trail " << std::hex << b;
    }
}

TEST_P(DoubleByteRows, SpecialsBehindEveryLeadByteAreEscaped) {
    const std::pair<char, std::string> specials[] = {
        {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&#34;"}, {' ', "&nbsp;"}};
    for (const Range& r : GetParam().lead) {
        for (int lead = r.first; lead <= r.last; ++lead) {
            for (const auto& [special, entity] : specials) {
                std::string source{char(lead), special};
                EXPECT_EQ(Convert(source, kLinkDetected, GetParam().row), char(lead) + entity)
                    << "row " << GetParam().row << " lead " << std::hex << lead;
            }
            // A break behind a lone lead byte is still a break.
            EXPECT_EQ(
                Convert(std::string{char(lead), '\r', '\n', '<'}, kLinkDetected, GetParam().row),
                std::string{char(lead)} + "</DIV>\r\n<DIV>&lt;");
        }
    }
}

TEST_P(DoubleByteRows, PairsStayWhole) {
    int row = GetParam().row;
    for (const Range& lr : GetParam().lead) {
        for (const Range& tr : GetParam().trail) {
            // The first and last trail bytes of each range, behind the first and last lead.
            for (int lead : {lr.first, lr.last}) {
                for (int trail : {tr.first, tr.last}) {
                    std::string pair{char(lead), char(trail)};
                    EXPECT_EQ(Convert(pair + "<", kLinkDetected, row), pair + "&lt;")
                        << std::hex << lead << " " << trail;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DoubleByteRows, ::testing::ValuesIn(kDoubleByteRows),
                         [](const auto& info) { return "row" + std::to_string(info.param.row); });

// An ISO-2022-JP run is left as it is only under the iso-2022-jp charset (row 0), where the
// page's decoder makes characters of it before markup is read. Under any other charset its bytes
// are read as markup, so they are escaped like any other text, inside a link as well.
TEST_F(ConversionTest, IsoRunsAreEscapedUnderOtherCharsets) {
    const std::string run = "\x1b$B<b>\"x=\"&\x1b(B";
    EXPECT_EQ(Convert(run, kLinkNone, 0), run);
    for (int row = 1; row < 9; ++row) {
        EXPECT_EQ(Convert(run, kLinkNone, row), "\x1b$B&lt;b&gt;&#34;x=&#34;&amp;\x1b(B") << row;
        const std::string html = Convert("\x02\x1b$B\"x=\"\x02", kLinkMarked, row);
        EXPECT_EQ(html, Anchor("mailto:\x1b$B&#34;x=&#34;", "\x1b$B&#34;x=&#34;")) << row;
        // An escape standing for a quote, in a run inside a link, closes no href either.
        char quote[kEscapeLength];
        EncodeTextEscape(quote, L'"');
        const std::string q(quote, kEscapeLength);
        EXPECT_EQ(Convert("\x02\x1b$B" + q + "><b>\x02", kLinkMarked, row),
                  Anchor("mailto:\x1b$B&#34;&gt;&lt;b&gt;", "\x1b$B&#34;&gt;&lt;b&gt;"))
            << row;
        EXPECT_EQ(Convert("\x02"
                          "a" +
                              q + "b\x02",
                          kLinkMarked, row),
                  Anchor("mailto:a&#34;b", "a&#34;b"))
            << row;
    }
}

// Under iso-2022-jp a run inside a link that the link's end cuts is closed there: left open, it
// would make the page read the converter's '">' and "</a>" as two-byte characters.
TEST_F(ConversionTest, ARunCutByALinksEndIsClosedBeforeTheMarkup) {
    EXPECT_EQ(Convert("\x02\x1b$B\x1b(\x04\x02\x1b(B", kLinkDetected, 0),
              Anchor("mailto:\x1b$B\x1b(\x1b(B", "\x1b$B\x1b(\x1b(B") +
                  Anchor("mailto:\x1b(B", "\x1b(B"));
    EXPECT_EQ(Convert("\x01http:\x1b$B\x01\x1b(B", kLinkMarked, 0),
              Anchor("http:\x1b$B\x1b(B", "http:\x1b$B\x1b(B") + "\x1b(B");
}

TEST_F(ConversionTest, SingleByteRowsHaveNoPairs) {
    for (int row : {1, 5, 6, 7}) {
        const DoubleByteRule* rule = DoubleByteRuleOfRow(row);
        ASSERT_NE(rule, nullptr);
        for (int b = 0; b < 256; ++b) EXPECT_FALSE(rule->lead[b]) << row << " " << b;
        EXPECT_EQ(Convert("\x82\x40\xE0<", kLinkDetected, row), "\x82\x40\xE0&lt;");
        // Any byte may carry an address beside it in a single-byte charset.
        EXPECT_EQ(Convert("\xE9x@y.jp", kLinkDetected, row),
                  "\xE9" + Anchor("mailto:x@y.jp", "x@y.jp"));
    }
    EXPECT_EQ(DoubleByteRuleOfRow(kMailCharsetCount), nullptr);
    EXPECT_EQ(DoubleByteRuleOfRow(-1), nullptr);
}

TEST_F(ConversionTest, TrailBytesThatAreLeadBytesPairFromTheStart) {
    // 81 81 is one character (＝); the third 81 stands alone, so the "<" after it is escaped.
    EXPECT_EQ(Convert("\x81\x81<"), "\x81\x81&lt;");
    EXPECT_EQ(Convert("\x81\x81\x81<"), "\x81\x81\x81&lt;");
    EXPECT_EQ(Convert("\x81\x81\x81\x81\"a"), "\x81\x81\x81\x81&#34;a");
    // 81 7F: 7F cannot end a pair in code page 932.
    EXPECT_EQ(Convert("\x81\x7F<"), "\x81\x7F&lt;");
}

}  // namespace
