// The clipboard's "HTML Format": the editor's blocks byte by byte, other programs' blocks with
// broken or hostile headers, and the quotation wrapper's offset rewrite.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "document/MailSession.h"
#include "text/CfHtml.h"

namespace {

// Opening and closing markup for the quotation wrapper; together they are 135 + 30 = 165 bytes,
// the amount every end offset grows by in the tests below.
constexpr char kOpen[] =
    "<BLOCKQUOTE style=\"BORDER-LEFT: #000000 2px solid; PADDING-LEFT: 5px; PADDING-RIGHT: 0px; "
    "MARGIN-LEFT: 5px; MARGIN-RIGHT: 0px\" dir=ltr>";
constexpr char kClose[] = "</BLOCKQUOTE><DIV>&nbsp;</DIV>";

// The number of a header line, as its text.
std::string Field(const std::string& block, const char* key) {
    const size_t at = block.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + strlen(key);
    return block.substr(from, block.find('\r', from) - from);
}

// A block of another program: three-digit fields (EndHTML four), the fragment in a table.
std::string NarrowBlock(const std::string& fragment) {
    // The fields are zero-padded to fixed widths, so the header's length does not depend on the
    // values while they fit; measuring it with zeros gives the real size, 78 bytes.
    auto header = [](unsigned sh, unsigned eh, unsigned sf, unsigned ef) {
        char text[128];
        snprintf(text, sizeof text,
                 "Version:0.9\r\nStartHTML:%03u\r\nEndHTML:%04u\r\nStartFragment:%03u\r\n"
                 "EndFragment:%03u\r\n",
                 sh, eh, sf, ef);
        return std::string(text);
    };
    const size_t headerSize = header(0, 0, 0, 0).size();
    const std::string before = "<html><head><style>td{color:red}</style></head><body><table><tr>"
                               "<!--StartFragment-->";
    const std::string after = "<!--EndFragment--></tr></table></body></html>";
    // The offsets chain: the document starts right after the header, the fragment after the text
    // that ends in the start comment, EndFragment at the end comment, and EndHTML at the block's
    // end.
    const unsigned sh = static_cast<unsigned>(headerSize);
    const unsigned sf = static_cast<unsigned>(headerSize + before.size());
    const unsigned ef = static_cast<unsigned>(sf + fragment.size());
    const unsigned eh = static_cast<unsigned>(ef + after.size());
    return header(sh, eh, sf, ef) + before + fragment + after;
}

TEST(CfHtml, TheEditorsBlockHasItsOffsetsRightByteForByte) {
    struct Case {
        const char* name;
        std::string fragment;
    } cases[] = {
        {"ascii", "<b>abc</b>"},
        {"empty", ""},
        // Japanese outside code page 932 (U+20BB7), an emoji and a half-width kana.
        {"japanese", "日本語\xF0\xA0\xAE\xB7\xF0\x9F\x98\x80\xEF\xBD\xB1&lt;x&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string block = BuildCfHtml(c.fragment);
        // Every editor block has a header of the same length and the same StartHTML 168 and
        // StartFragment 264, whatever the fragment; only the end offsets move.
        EXPECT_EQ(block.find("<!DOCTYPE"), kCfHtmlHeaderSize);
        const CfHtmlHeader h = ReadCfHtmlHeader(block.data(), block.size());
        ASSERT_TRUE(h.hasStartHtml && h.hasEndHtml && h.hasStartFragment && h.hasEndFragment);
        EXPECT_EQ(h.startHtml, 168u);
        EXPECT_EQ(h.startFragment, 264u);
        // Offsets count bytes, so the multibyte characters of the Japanese case add their full
        // UTF-8 length.
        EXPECT_EQ(h.endFragment, 264u + c.fragment.size());
        EXPECT_EQ(h.endHtml, block.size());
        EXPECT_EQ(Field(block, "StartSelection:"), Field(block, "StartFragment:"));
        EXPECT_EQ(Field(block, "EndSelection:"), Field(block, "EndFragment:"));
        // The 20-byte start comment ends exactly at StartFragment, and the 18-byte end comment
        // begins exactly at EndFragment.
        EXPECT_EQ(block.compare(h.startFragment - 20, 20, kStartFragmentMark), 0);
        EXPECT_EQ(block.compare(h.endFragment, 18, kEndFragmentMark), 0);
        EXPECT_TRUE(CfHtmlOffsetsUsable(block.data(), block.size(), h));
        size_t begin = 0, end = 0;
        ASSERT_TRUE(FindCfHtmlFragment(block.data(), block.size(), &begin, &end));
        EXPECT_EQ(block.substr(begin, end - begin), c.fragment);
    }
}

TEST(CfHtml, UntrustedOffsetsAreNeverUsed) {
    const std::string good = BuildCfHtml("<i>x</i>");
    // Overwrites the 8 digit characters after key; the editor writes every field 8 digits wide, so
    // an 11-character value makes the header 3 bytes longer.
    auto with = [&good](const char* key, const char* value) {
        std::string block = good;
        const size_t at = block.find(key) + strlen(key);
        block.replace(at, 8, value);
        return block;
    };
    // The good block's fragment runs from 264 to 272; each other case breaks one rule: an end past
    // the block, a start after the end, StartHTML after the fragment's start or inside the
    // 168-byte header, non-digits, an offset one byte off its comment, or too many digits.
    struct Case {
        const char* name;
        std::string block;
        bool usable;
    } cases[] = {
        {"as written", good, true},
        {"fragment end past the block", with("EndFragment:", "99999999"), false},
        {"fragment start after its end", with("StartFragment:", "00000290"), false},
        {"html start after the fragment", with("StartHTML:", "00000270"), false},
        {"html start inside the header", with("StartHTML:", "00000003"), false},
        {"not a number", with("StartFragment:", "abcdefgh"), false},
        {"start mark not where the offset says", with("StartFragment:", "00000265"), false},
        {"end mark not where the offset says", with("EndFragment:", "00000271"), false},
        {"more digits than an offset can have", with("EndFragment:", "99999999999"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CfHtmlHeader h = ReadCfHtmlHeader(c.block.data(), c.block.size());
        EXPECT_EQ(CfHtmlOffsetsUsable(c.block.data(), c.block.size(), h), c.usable);
        // The comments still find the fragment, and the document starts after the header.
        size_t begin = 0, end = 0;
        ASSERT_TRUE(FindCfHtmlFragment(c.block.data(), c.block.size(), &begin, &end));
        EXPECT_EQ(c.block.substr(begin, end - begin), "<i>x</i>");
        ASSERT_TRUE(FindCfHtmlDocument(c.block.data(), c.block.size(), &begin, &end));
        EXPECT_LE(end, c.block.size());
        EXPECT_EQ(c.block.compare(begin, 9, "<!DOCTYPE"), 0);
        std::string wrapped = c.block;
        // The wrapper returns whether it wrapped, and it wraps only a block whose offsets pass the
        // checks.
        EXPECT_EQ(WrapCfHtmlFragment(&wrapped, kOpen, kClose), c.usable);
        if (!c.usable) {
            EXPECT_EQ(wrapped, c.block) << "an unusable block is left as it was";
        }
    }
}

TEST(CfHtml, WithoutCommentsOnlyCheckedOffsetsFindTheFragment) {
    const std::string header =
        "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000124\r\nStartFragment:00000109\r\n"
        "EndFragment:00000110\r\n";
    // The header is 97 bytes, so the html starts at 97; "<html><body>" is 12 bytes, which puts x
    // at 109 to 110, and EndHTML 124 is 97 plus the 27-byte document.
    ASSERT_EQ(header.size(), 97u);
    const std::string block = header + "<html><body>x</body></html>";
    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindCfHtmlFragment(block.data(), block.size(), &begin, &end));
    EXPECT_EQ(block.substr(begin, end - begin), "x");
    // The same offsets on a shorter block point past its end: no fragment at all.
    const std::string cut = block.substr(0, 105);
    EXPECT_FALSE(FindCfHtmlFragment(cut.data(), cut.size(), &begin, &end));
    // A block with no header at all, or nothing: nothing is read.
    EXPECT_FALSE(FindCfHtmlFragment("<html>", 6, &begin, &end));
    EXPECT_FALSE(FindCfHtmlFragment("", 0, &begin, &end));
    EXPECT_FALSE(FindCfHtmlDocument("", 0, &begin, &end));
}

TEST(CfHtml, QuotationGrowsTheEndOffsetsInTheirFields) {
    // A fragment that ends at 500: EndFragment 00000500 becomes 00000665.
    const std::string block = BuildCfHtml(std::string(500 - 264, 'a'));
    ASSERT_EQ(Field(block, "EndFragment:"), "00000500");
    std::string wrapped = block;
    ASSERT_TRUE(WrapCfHtmlFragment(&wrapped, kOpen, kClose));
    // The start fields keep their values because the quotation goes in at the fragment's start;
    // the end fields move by 165, so the original EndHTML was 697 - 165 = 532, the block's size.
    EXPECT_EQ(Field(wrapped, "StartHTML:"), "00000168");
    EXPECT_EQ(Field(wrapped, "StartFragment:"), "00000264");
    EXPECT_EQ(Field(wrapped, "StartSelection:"), "00000264");
    EXPECT_EQ(Field(wrapped, "EndFragment:"), "00000665");
    EXPECT_EQ(Field(wrapped, "EndSelection:"), "00000665");
    EXPECT_EQ(Field(wrapped, "EndHTML:"), "00000697");
    EXPECT_EQ(wrapped.size(), block.size() + 165);
    size_t begin = 0, end = 0;
    const CfHtmlHeader h = ReadCfHtmlHeader(wrapped.data(), wrapped.size());
    EXPECT_TRUE(CfHtmlOffsetsUsable(wrapped.data(), wrapped.size(), h));
    ASSERT_TRUE(FindCfHtmlFragment(wrapped.data(), wrapped.size(), &begin, &end));
    // The fragment now spans the opening markup, the 236 original bytes and the closing markup.
    EXPECT_EQ(wrapped.substr(begin, end - begin),
              std::string(kOpen) + std::string(236, 'a') + kClose);
}

TEST(CfHtml, ANarrowFieldIsWidenedAndEveryOffsetFollows) {
    // EndFragment 3 digits wide grows past 999: the header gets one byte longer.
    const std::string bare = NarrowBlock("");
    // An empty fragment starts at 78 + 84 = 162, so 738 bytes of padding put EndFragment at 900,
    // and 900 + 165 = 1065 needs a fourth digit.
    const size_t fragmentStart = ReadCfHtmlHeader(bare.data(), bare.size()).startFragment;
    const std::string padded = NarrowBlock(std::string(900 - fragmentStart, 'x'));
    const CfHtmlHeader before = ReadCfHtmlHeader(padded.data(), padded.size());
    ASSERT_TRUE(CfHtmlOffsetsUsable(padded.data(), padded.size(), before));
    ASSERT_GE(before.endFragment + 165, 1000u);
    ASSERT_LT(before.endFragment, 1000u);
    std::string wrapped = padded;
    ASSERT_TRUE(WrapCfHtmlFragment(&wrapped, kOpen, kClose));
    const CfHtmlHeader after = ReadCfHtmlHeader(wrapped.data(), wrapped.size());
    // The widened field makes the header one byte longer and shifts every offset behind it:
    // StartHTML goes from 78 to 79 and keeps three digits, the start fields move by 1, and
    // EndFragment moves by 165 + 1.
    EXPECT_EQ(after.startHtml, before.startHtml + 1);
    EXPECT_EQ(after.startFragment, before.startFragment + 1);
    EXPECT_EQ(after.endFragment, before.endFragment + 165 + 1);
    EXPECT_EQ(Field(wrapped, "EndFragment:").size(), 4u);
    EXPECT_EQ(Field(wrapped, "StartHTML:").size(), 3u);
    EXPECT_TRUE(CfHtmlOffsetsUsable(wrapped.data(), wrapped.size(), after));
    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindCfHtmlDocument(wrapped.data(), wrapped.size(), &begin, &end));
    EXPECT_EQ(wrapped.compare(begin, 6, "<html>"), 0);
    // The new fragment start points at the inserted opening markup.
    EXPECT_EQ(wrapped.compare(after.startFragment, strlen(kOpen), kOpen), 0);
}

// Only the exact uppercase forms count: DIV blocks with no line break between them, or P or LI
// whose first attribute is class with the quoted value MsoNormal, with blanks before it allowed.
// Lowercase tags, an unquoted value, another attribute first or a PRE tag do not count.
TEST(CopyFixUp, ParagraphBreaksAreToldByTheExactMarkup) {
    struct Case {
        const char* html;
        bool paragraphs;
    } cases[] = {
        {"<DIV>a</DIV><DIV>b</DIV>", true},
        {"<div>a</div><div>b</div>", false},
        {"<DIV>a</DIV>\r\n<DIV>b</DIV>", false},
        {"<P class=\"MsoNormal\">a</P>", true},
        {"<P   class=\"MsoNormal\">a</P>", true},
        {"<LI class=\"MsoNormal\">a</LI>", true},
        {"<P class=MsoNormal>a</P>", false},
        {"<P style=\"x\" class=\"MsoNormal\">a</P>", false},
        {"<PRE class=\"MsoNormal\">a</PRE>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyFixUpShowsParagraphs(c.html), c.paragraphs) << c.html;
}

}  // namespace
