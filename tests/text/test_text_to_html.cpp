// The converter's rules for blanks, line ends, special characters, marks, ISO-2022-JP runs and
// escapes, and the wrapping of each form.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <ostream>
#include <string>

#include "TextFixture.h"
#include "document/MailCharset.h"

namespace {

struct Case {
    const char* name;
    std::string source;
    std::string expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TextRules : public ConversionTest, public ::testing::WithParamInterface<Case> {};

const std::string kNext = "</DIV>\r\n<DIV>";

std::string Escape(wchar_t unit) {
    char bytes[kEscapeLength];
    EncodeTextEscape(bytes, unit);
    return std::string(bytes, kEscapeLength);
}

TEST_P(TextRules, Converts) { EXPECT_EQ(Convert(GetParam().source), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Blanks, TextRules,
    ::testing::Values(Case{"TwoSpacesAlternate", "a  b", "a &nbsp;b"},
                      Case{"FourSpaces", "a    b", "a &nbsp; &nbsp;b"},
                      Case{"LineEndingInSpace", "a \r\nb", "a&nbsp;" + kNext + "b"},
                      Case{"TextEndingInSpace", "a ", "a&nbsp;"},
                      Case{"TwoSpacesAtLineEnd", "a  \r\nb", "a &nbsp;" + kNext + "b"},
                      Case{"TabCopied", "a\t\tb", "a\t\tb"},
                      Case{"SpaceAfterEscapeIsLiteral", "a &x", "a &amp;x"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextRules,
    ::testing::Values(Case{"CrLf", "a\r\nb", "a" + kNext + "b"},
                      Case{"LoneLf", "a\nb", "a" + kNext + "b"},
                      Case{"LoneCr", "a\rb", "a" + kNext + "b"},
                      Case{"CrCrLfIsOneBreak", "a\r\r\nb", "a" + kNext + "b"},
                      Case{"CrCrIsOneBreak", "a\r\rb", "a" + kNext + "b"},
                      Case{"LfCrIsTwo", "a\n\rb", "a" + kNext + "&nbsp;" + kNext + "b"},
                      Case{"EmptyLines", "\r\n\r\nb", "&nbsp;" + kNext + "&nbsp;" + kNext + "b"},
                      Case{"MixedRun", "a\r\n\n\r\r\nb",
                           "a" + kNext + "&nbsp;" + kNext + "&nbsp;" + kNext + "b"},
                      Case{"TrailingBreakLeavesEmptyLine", "a\r\n", "a" + kNext}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Specials, TextRules,
                         ::testing::Values(Case{"FourSpecials", "<\">&", "&lt;&#34;&gt;&amp;"},
                                           Case{"EntityLookalike", "&amp;", "&amp;amp;"},
                                           Case{"LoneEscapeByteIsOrdinary", "\x1a<", "\x1a&lt;"},
                                           Case{"LoneEscByteIsOrdinary", "\x1b<", "\x1b&lt;"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    IsoRuns, TextRules,
    ::testing::Values(Case{"RunUpToShiftBack", "\x1b$B<&\"\x1b(B<", "\x1b$B<&\"\x1b(B&lt;"},
                      // A run cut by a line end or the text's end is closed, so the page's
                      // decoder reads the converter's markup after it as ASCII.
                      Case{"RunStopsBeforeLineEnd", "\x1b$B$\"<\r\n<",
                           "\x1b$B$\"<\x1b(B" + kNext + "&lt;"},
                      Case{"RunToTextEnd", "x\x1b$B4A;z", "x\x1b$B4A;z\x1b(B"},
                      Case{"RunBackToJisRoman", "\x1b$B4A\x1b(J<", "\x1b$B4A\x1b(J&lt;"},
                      Case{"RunBackToKatakanaIsClosed", "\x1b$B4A\x1b(I1", "\x1b$B4A\x1b(I\x1b(B1"},
                      // A browser opens a run only with ESC $ @ or ESC $ B; behind any other
                      // designation it reads ASCII, so nothing is left raw.
                      Case{"UnknownDesignationIsPlainText", "Q\x1b$>\x1b(B", "Q\x1b$&gt;\x1b(B"},
                      Case{"OlderJisRun", "\x1b$@4A\x1b(B", "\x1b$@4A\x1b(B"},
                      Case{"NoRunWithoutDollar", "\x1b(B<", "\x1b(B&lt;"},
                      Case{"RunKeepsEscapeWhole", "\x1b$B" + Escape(0x20AC) + "\x1b(B>",
                           "\x1b$B" + Escape(0x20AC) + "\x1b(B&gt;"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Escapes, TextRules,
    ::testing::Values(
        Case{"EscapeThenSpecial", Escape(0x00E9) + "<", Escape(0x00E9) + "&lt;"},
        Case{"EscapeOfSpace", Escape(0x3000) + " " + Escape(0x00A0),
             Escape(0x3000) + " " + Escape(0x00A0)},
        Case{"EscapeBesideAddress", "a" + Escape(0x00E9) + "b@example.jp",
             "a" + Escape(0x00E9) + "<a href=\"mailto:b@example.jp\">b@example.jp</a>"},
        // Whoever reads the page turns an escape into its character: one that
        // stands for a character of markup is written as that character's entity.
        Case{"EscapesOfSpecialsAreEntities",
             Escape('<') + "b" + Escape('>') + Escape('"') + Escape('&'), "&lt;b&gt;&#34;&amp;"},
        Case{"EscapeOfOtherAsciiStays", Escape('a') + Escape(0xFF1C), Escape('a') + Escape(0xFF1C)},
        Case{"HexEscapesOfSpecialsAreEntities", "\x1au003cb\x1au003E\x1Au0022", "&lt;b&gt;&#34;"},
        Case{"HexEscapeOfOtherStays", "\x1au0041\x1au00", "\x1au0041\x1au00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionTest, EscapeFlagIsALeadByte) {
    // The fourth byte of this escape is 0x84, a lead byte of code page 932; walking bytes
    // instead of units would pair it with the "x" behind and cut the address.
    std::string escape = Escape(0x0101);
    ASSERT_EQ(static_cast<unsigned char>(escape[3]), 0x84);
    EXPECT_EQ(Convert(escape + "x@example.jp<"),
              escape + Anchor("mailto:x@example.jp", "x@example.jp") + "&lt;");
}

TEST_F(ConversionTest, EmptyLineTextFollowsTheSetting) {
    struct Row {
        uint32_t returnConv;
        int emulation;  // FEATURE_BROWSER_EMULATION is read only for the automatic choice
        bool edgeLoaded;
        uint32_t engine;
        const char* empty;
    };
    const Row rows[] = {
        {1, 0, false, 0, "&nbsp;"},
        {2, 0, false, 0, "<br>"},
        {0, 0, true, 1, "<br>"},  // the WebView2 engine is loaded and chosen
    };
    for (const Row& row : rows) {
        Settings().returnConv = row.returnConv;
        Settings().engine = row.engine;
        Process().edgeSubModule = row.edgeLoaded ? GetModuleHandleW(nullptr) : nullptr;
        EXPECT_EQ(Convert("a\r\n\r\nb"), "a" + kNext + row.empty + kNext + "b")
            << "ReturnConv " << row.returnConv;
    }
}

TEST_F(ConversionTest, FormsWrapTheText) {
    EXPECT_EQ(Convert("a<", kLinkDetected, 0, kHtmlFragment), "<DIV>a&lt;</DIV>");
    EXPECT_EQ(Convert("", kLinkDetected, 0, kHtmlFragment), "<DIV></DIV>");
    const char* names[kMailCharsetCount] = {"iso-2022-jp", "iso-8859-1", "gb2312",
                                            "big5",        "ks_c_5601",  "koi8-r",
                                            "iso-8859-2",  "tis-620",    "utf-8"};
    for (int row = 0; row < kMailCharsetCount; ++row) {
        EXPECT_EQ(Convert("a\r\nb", kLinkDetected, row, kHtmlPage),
                  std::string("<HTML><HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" "
                              "CONTENT=\"text/html; charset=") +
                      names[row] + "\"></HEAD>\r\n<BODY>\r\n<DIV>a" + kNext +
                      "b</DIV></BODY></HTML>\r\n")
            << "row " << row;
    }
}

TEST_F(ConversionTest, UnknownCharsetOrNoSourceFails) {
    CAddBuffer out;
    EXPECT_FALSE(AppendTextAsHtml(out, "a", 1, kMailCharsetCount, kHtmlPage, kLinkDetected));
    EXPECT_FALSE(AppendTextAsHtml(out, "a", 1, -1, kHtmlPage, kLinkDetected));
    EXPECT_FALSE(AppendTextAsHtml(out, nullptr, 0, 0, kHtmlPage, kLinkDetected));
    EXPECT_EQ(out.Length(), 0);
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(TextToHtml("a", buffer, sizeof buffer, 9, kHtmlInner, kLinkNone), 0);
    EXPECT_EQ(TextToHtml(nullptr, buffer, sizeof buffer, 0, kHtmlInner, kLinkNone), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
}

TEST_F(ConversionTest, PageShorterThanItsTextIsCopiedWhenItFits) {
    // Without link making the marks vanish, so the page is shorter than its text: a buffer
    // smaller than the text may still hold it.
    Settings().autoUrlDetect = 0;
    const std::string source = std::string(30, '\x02') + "a<";
    const std::string expected = "<DIV>a&lt;</DIV>";
    const int length = static_cast<int>(expected.size());
    for (int capacity : {length - 1, length, length + 1, 20, 32, 33}) {
        char buffer[64];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(TextToHtml(source.c_str(), buffer, capacity, 0, kHtmlFragment, kLinkDetected),
                  length);
        if (capacity > length) {
            EXPECT_EQ(std::string(buffer, length + 1), expected + '\0') << capacity;
            EXPECT_EQ(buffer[length + 1], 'x') << capacity;
        } else {
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'))
                << capacity;
        }
    }
}

TEST_F(ConversionTest, SourceEndsAtItsZeroAtEveryAlignment) {
    // High bytes around the zero must not hide it or fake one.
    alignas(16) char block[64];
    for (int offset = 0; offset < 8; ++offset) {
        for (int n = 0; n + offset < 48; ++n) {
            memset(block, '\xFF', sizeof block);
            for (int i = 0; i < n; ++i) block[offset + i] = i % 2 ? '\x80' : 'a';
            block[offset + n] = 0;
            EXPECT_EQ(TextToHtml(block + offset, nullptr, 0, 1, kHtmlInner, kLinkNone), n)
                << offset << " " << n;
        }
    }
}

// Sources built to defeat a scan that restarts for every "@" or ":": each would take hours at
// quadratic cost, and take well under a second in one pass.
TEST_F(ConversionTest, RepeatedLinkCandidatesStayLinear) {
    const std::string pieces[] = {"http://", "a@", "http://x.y@", "ab.cd@e"};
    for (const std::string& piece : pieces) {
        std::string source;
        while (source.size() < (2u << 20)) source += piece;
        auto start = std::chrono::steady_clock::now();
        std::string html = Convert(source);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(html.size(), source.size()) << piece;
        EXPECT_LT(seconds, 5.0) << piece;
    }
}

}  // namespace
