/*
 * Checks the read-back helpers on tables of inputs and expected results. They compare an edited
 * document with the loaded one, decode JSON string literals and find a caret marker as a cell and
 * line count. They also pick a mail charset from a Content-Type header and close a header block
 * with its empty line. DocumentDiffers cases run with the arguments both ways round, so the
 * comparison has to be symmetric. CountCaretPosition is tested twice: once stopping at the marker,
 * and once carrying on past it while moves remain.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/MailReadBack.h"
#include "text/JsonString.h"

namespace {

// Adapts std::string arguments to the pointer-and-length form; each size is cast to int, so the
// texts have to fit in an int.
int Differs(const std::string& a, const std::string& b) {
    return DocumentDiffers(a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()));
}

// A result of 0 means the texts count as the same document. The cases show that runs of white
// space, the contents of comments and the case of tag and attribute names are ignored. Text case,
// attribute values and a blank before the closing bracket still count.
TEST(DocumentDiffers, IgnoresWhiteSpaceCommentsAndTagCase) {
    struct Case {
        std::string a, b;
        int differs;
    } cases[] = {
        {"<p>a b</p>", "<p>a b</p>", 0},
        {"<p>a b</p>", "<p>\r\n a\tb</p>\r\n", 0},
        {"<P CLASS=x>a</P>", "<p class=x>a</p>", 0},
        {"<!-- one -->x", "<!--two-->x", 0},
        {"abc", "abcdef", 0},  // the walk ends with the shorter text
        {"", "<p>", 0},
        {"<p>A</p>", "<p>a</p>", 1},  // text keeps its case
        {"<p class=a>", "<p class=b>", 1},
        {"<p >", "<p>", 1},
        {"<!--x>", "<p>x", 1},
        {"<body contenteditable=\"true\">", "<body>", 1},
        {"<p title=\x82"
         "A>",
         "<p title=\x82"
         "a>",
         1},              // a second byte is no letter
        {"<p", "<P", 0},  // tags cut by the end
        {"<p", "<pa", 1},
        {"x<p>", "x<p ", 1},
        {"\x1A\x80\x80\x0Dx", "\x1A\x80\x80x", 1},  // an escape ending in 0x0D is no line end
        {"\x1A\x80\x80\x0Dx", "\x1A\x80\x80\x0D x", 0},
    };
    // Each pair is checked both ways round, so a case passes only when the answer does not depend
    // on which text is the loaded one.
    for (const Case& c : cases) {
        EXPECT_EQ(Differs(c.a, c.b), c.differs) << c.a << " | " << c.b;
        EXPECT_EQ(Differs(c.b, c.a), c.differs) << c.b << " | " << c.a;
    }
    const std::string loaded = "<p>abc</p>";
    // Only the first five bytes of each side are compared, "<p>ab" against "<p>ab", so the X at
    // index 5 is never reached; the walk is bounded by the lengths given, not by the terminator.
    EXPECT_EQ(DocumentDiffers("<p>abX</p>", 5, loaded.data(), 5), 0);  // lengths bound the walk
}

TEST(DecodeJsonString, DecodesEscapesUpToTheClosingQuote) {
    struct Case {
        std::wstring in;
        int length;  // -1: the whole text
        std::wstring out;
    } cases[] = {
        {L"\"a\\nb\\tc\"", -1, L"a\nb\tc"},
        {L"\"\\u3042\\\"x\\\\\"tail", -1, L"\x3042\"x\\"},
        {L"\"\\r\\n\\/\\b\\f\"", -1, L"\r\n/\b\f"},
        {L"\"\\u00e9\\uD83D\\uDE00\"", -1, L"\xE9\xD83D\xDE00"},
        {L"\"\\u12\"", -1, L"u12"},
        {L"\"\\uZZZZ\"", -1, L"uZZZZ"},
        {L"noquote", -1, L"noquote"},
        {L"\"abc\\", -1, L"abc"},
        {L"\"abcdef\"", 3, L"ab"},
        {L"\"\\u30", 4, L"u3"},
        {L"\"", -1, L""},
    };
    for (const Case& c : cases) {
        // A length of -1 stands for the full text; otherwise the decoder sees only that many
        // characters, so the quote and two letters give "ab".
        const int length = c.length < 0 ? static_cast<int>(c.in.size()) : c.length;
        EXPECT_EQ(DecodeJsonString(c.in.data(), length), c.out);
    }
}

// The marker is copied into a std::string so that the cases can join it to their text with +.
const std::string kMarker = kCaretMarker;

TEST(CountCaretPosition, CountsLinesAndCellsUpToTheMarker) {
    struct Case {
        std::string text;
        int column, line;
    } cases[] = {
        {"a\r\nb\r\n\x82\xA0\x82\xA2" + kMarker, 4, 2},  // two full-width on the third line
        {"a\rb\nc\r\n" + kMarker, 0, 3},
        {"\x1A\xAC\xA0\x85x" + kMarker, 3, 0},  // an escape takes two cells
        {"\x82\n" + kMarker, 0, 1},             // a lead byte before a line end is one cell
        {"\x1A\x80\x80\x0Dx" + kMarker, 3, 0},  // an escape's last byte 0x0D is no line end
        {"<p>\x82\x40" + kMarker + kMarker, 5, 0},
        {kMarker, 0, 0},
    };
    for (const Case& c : cases) {
        // Column and line start at -1, so a call that reports success without writing them fails
        // the checks.
        int column = -1, line = -1, advance = 0;
        ASSERT_TRUE(CountCaretPosition(c.text.data(), static_cast<int>(c.text.size()), false,
                                       &advance, &column, &line))
            << c.text;
        EXPECT_EQ(column, c.column) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
    int column = -1, line = -1, advance = 0;
    const std::string cut = "ab" + kMarker;
    // Passing one byte less than the text cuts the last byte of the marker, so no marker is found
    // and the call returns false.
    EXPECT_FALSE(CountCaretPosition(cut.data(), static_cast<int>(cut.size()) - 1, false, &advance,
                                    &column, &line));
    const std::string none = "abc";
    // With no marker at all the call fails and leaves column at its starting -1.
    EXPECT_FALSE(CountCaretPosition(none.data(), 3, true, &advance, &column, &line));
    EXPECT_EQ(column, -1);
}

// Here the marker comes first and advance holds the number of moves to take past it; on return it
// holds the moves not taken, so "ab" with five moves leaves three and a negative count stays as it
// is.
TEST(CountCaretPosition, GoesOnPastTheMarkerWhileMovesRemain) {
    struct Case {
        std::string after;
        bool plainText;
        int moves;
        int column, line, movesLeft;
    } cases[] = {
        {"ab<b>c</b>", false, 3, 6, 0, 0},  // the tag's bytes count in the HTML source
        {"ab<b>c</b>", true, 3, 3, 0, 0},   // and not in plain text
        {"<p\r\nclass=x>a", false, 1, 9, 1, 0},
        {"<p\r\nclass=x>a", true, 1, 1, 0, 0},
        {"a<p", false, 5, 3, 0, 4},  // the text ends inside a tag
        {"ab", false, 5, 2, 0, 3},
        {"\r\nx", false, 2, 2, 0, 0},  // a line break is one move and one cell
        {"\x82\xA0z", true, 1, 2, 0, 0},
        {"abc", true, 0, 0, 0, 0},
        {"abc", true, -2, 0, 0, -2},
    };
    for (const Case& c : cases) {
        const std::string text = kMarker + c.after;
        // In the HTML source a tag is passed over without using a move, but its bytes still add
        // cells: three moves over "ab<b>c" end at column 6. In plain text the same moves end at 3.
        int column = -1, line = -1, advance = c.moves;
        ASSERT_TRUE(CountCaretPosition(text.data(), static_cast<int>(text.size()), c.plainText,
                                       &advance, &column, &line));
        EXPECT_EQ(column, c.column) << c.after << " plain=" << c.plainText;
        EXPECT_EQ(line, c.line) << c.after << " plain=" << c.plainText;
        EXPECT_EQ(advance, c.movesLeft) << c.after << " plain=" << c.plainText;
    }
}

// Only the first line of a Content-Type header at the head of the block is read, with the header
// name in any case, and only while its value is at most 118 bytes. The charset is lower-cased,
// unquoted and trimmed, and it is returned only when the table holds it.
TEST(MailCharsetNameFromHeader, TakesTheCharsetOfContentTypeWhenTheTableKnowsIt) {
    // The leading text is 25 bytes, so padding with 118 - 25 letters makes the value exactly 118
    // bytes long.
    const std::string long118 = "text/html; charset=utf-8;" + std::string(118 - 25, 'x');
    struct Case {
        std::string header, name;
    } cases[] = {
        {"From: a\r\nContent-Type: text/html; charset=\"ISO-2022-JP\"\r\n", "iso-2022-jp"},
        {"content-type:text/html;charset=utf-8", "utf-8"},
        {"Content-Type: text/html;  charset=koi8-r  \r\n", "koi8-r"},
        {"Content-Type: text/html; charset=big5;format=flowed", "big5"},
        {"Content-Type: " + long118 + "\r\n", "utf-8"},
        {"Content-Type: " + long118 + "y\r\n", ""},          // 119 bytes: not looked at
        {"Content-Type: text/html; charset=shift_jis", ""},  // not a row of the table
        {"Content-Type: text/html; charset=utf", ""},        // three bytes are no name
        {"Content-Type: text/html;\r\n charset=utf-8", ""},  // only the first line counts
        {"Subject: x\r\n\r\nContent-Type: text/html; charset=utf-8", ""},
        {"Content-Type: text/plain", ""},
        {"Content-Type:", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailCharsetNameFromHeader(c.header.c_str()), c.name) << c.header;
    // A null header pointer yields an empty name.
    EXPECT_EQ(MailCharsetNameFromHeader(nullptr), "");
}

}  // namespace

namespace {

// EndHeaderBlock returns 1 in every case. It appends \r\n pairs until the block ends in an empty
// line: two after an unended last line, one after an ended line, and none when an empty line is
// already there. An empty buffer stays empty.
TEST(EndHeaderBlock, GivesABlockItsEmptyLineAndNothingMore) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"From: a\r\nX-Attach: Attach\\pic.png", "From: a\r\nX-Attach: Attach\\pic.png\r\n\r\n"},
        {"From: a\r\n", "From: a\r\n\r\n"},
        {"From: a\r\n\r\n", "From: a\r\n\r\n"},
        {"From: a\n", "From: a\n\r\n"},
        {"From: a\n\n", "From: a\n\n"},
        {"Subject: \x82\xA0", "Subject: \x82\xA0\r\n\r\n"},
        {"", ""},  // no header block at all (only the body is edited)
    };
    for (const Case& c : cases) {
        CAddBuffer header;
        header.Append(c.in.data(), static_cast<int>(c.in.size()));
        EXPECT_EQ(EndHeaderBlock(header), 1) << c.in;
        EXPECT_EQ(std::string(header.Data(), header.Length()), c.out) << c.in;
    }
}

}  // namespace
