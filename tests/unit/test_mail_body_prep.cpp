#include <gtest/gtest.h>

#include <string>

#include "document/MailBodyPrep.h"

namespace {

CAddBuffer Buffer(const std::string& text) {
    CAddBuffer buffer;
    buffer.Append(text.data(), static_cast<int>(text.size()));
    return buffer;
}

std::string Text(const CAddBuffer& buffer) { return std::string(buffer.Data(), buffer.Length()); }

std::string Removed(const std::string& text) {
    CAddBuffer buffer = Buffer(text);
    RemoveConditionalComments(buffer);
    return Text(buffer);
}

TEST(RemoveConditionalComments, DropsHiddenBlocksWholeAndRevealedMarkersOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a<!--[if gte mso 9]><xml>x</xml><![endif]-->b", "ab"},
        {"a<![if !vml]><img src=\"x\"><![endif]>b", "a<img src=\"x\">b"},
        {"<!--[IF mso]>x<![ENDIF]-->", ""},
        {"1<!--[if a]>x<![endif]-->2<!--[if b]>y<![endif]-->3", "123"},
        {"<!--[iffy]>x-->", "<!--[iffy]>x-->"},  // "if" must end the word
        {"<![endiff]>x", "<![endiff]>x"},
        {"<!-- plain --><!DOCTYPE html>", "<!-- plain --><!DOCTYPE html>"},
        {"<![if x>y]>", "<![if x>y]>"},      // the first ">" has no "]" before it
        {"<![if \x83]>x", "<![if \x83]>x"},  // that "]" ends a double-byte character
        {"a<![if x]>b<!--[if mso]>never closed<![if y]>", "ab<!--[if mso]>never closed<![if y]>"},
        {"<!--[if x]>\x82-->", "<!--[if x]>\x82-->"},  // the first "-" is a second byte
        {"<!--[if x]>\x82\x40-->z", "z"},
        {"<!--[if", "<!--[if"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Removed(c.in), c.out) << c.in;
}

TEST(RemoveConditionalComments, KeepsUpWithAManyMarkerBodyInOnePass) {
    std::string body;
    for (int i = 0; i < 200000; ++i) body += "<![if x]>a";
    EXPECT_EQ(Removed(body), std::string(200000, 'a'));
}

TEST(CountQuotedImages, CountsImgTagsWhoseFirstSrcIsQuoted) {
    struct Case {
        std::string html;
        int count;
    } cases[] = {
        {"<img src=\"a\">", 1},
        {"<IMG SRC='a'>", 1},
        {"<img alt=\"x\" src=\"a\"><img src=\"b\">", 2},
        {"<img src=a>", 0},
        {"<img src = \"a\">", 0},      // a blank after "=" is no quote
        {"<img src=a src=\"b\">", 0},  // the first src decides
        {"<img data-src=\"a\">", 0},
        {"<img\tsrc=\"a\">", 0},  // the tag name needs its blank
        {"<imgsrc=\"a\">", 0},
        {"<img alt=\">\" src=\"a\">", 0},  // the tag ends at its first ">"
        {"<p>src=\"x\"</p>", 0},
        {"<img src=\"", 1},
        {"<img ", 0},
        {"\x82<img src=\"a\">", 0},         // "<" as a second byte is no tag
        {"<img alt=\x82\" src=\"a\">", 1},  // nor is that quote the end of anything
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountQuotedImages(c.html.data(), static_cast<int>(c.html.size())), c.count)
            << c.html;
    }
    const std::string cut = "<img src=\"a\">";
    EXPECT_EQ(CountQuotedImages(cut.data(), 9), 0);  // the quote lies behind the length
}

TEST(HasJisEscape, FindsEscCloseParenBWithinTheLength) {
    const std::string text = "ab\x1B(Bc";
    EXPECT_TRUE(HasJisEscape(text.data(), static_cast<int>(text.size())));
    EXPECT_FALSE(HasJisEscape(text.data(), 4));
    const std::string other = "\x1B$B\x1B(J\x1B(";
    EXPECT_FALSE(HasJisEscape(other.data(), static_cast<int>(other.size())));
}

const std::string kStyle = "p{margin:0}";
const std::string kBlock = "<STYLE>\r\n<!--\r\n" + kStyle + "-->\r\n</STYLE>\r\n";

TEST(InjectStyleSheet, PutsTheStyleBlockIntoTheHeadOrANewHead) {
    struct Case {
        std::string in, out;
        int result;
    } cases[] = {
        {"<HTML>\r\n<HEAD>\r\n<TITLE>x</TITLE>",
         "<HTML>\r\n<HEAD>\r\n" + kBlock + "<TITLE>x</TITLE>", 1},
        {"<html><meta charset=x><head></head>", "<html><meta charset=x><head>" + kBlock + "</head>",
         1},
        {"<!DOCTYPE html><html><head></head>",
         "<head>\r\n" + kBlock + "</head>\r\n<!DOCTYPE html><html><head></head>", 1},
        {"<html lang=ja>\r\n<body>x",
         "<html lang=ja>\r\n<head>\r\n" + kBlock + "</head>\r\n<body>x", 1},
        {"<body>x", "<head>\r\n" + kBlock + "</head>\r\n<body>x", 1},
        {"x<head>", "<head>\r\n" + kBlock + "</head>\r\nx<head>", 1},
        {"<html", "<head>\r\n" + kBlock + "</head>\r\n<html", 1},
        {"", "<head>\r\n" + kBlock + "</head>\r\n", 1},
        {"<head><style>h1{}</style>", "<head>" + kBlock + "<style>h1{}</style>", 1},
        // Already there, with or without the comment opener and white space.
        {"  <head><style>\r\n<!--\r\np{margin:0}-->", "  <head><style>\r\n<!--\r\np{margin:0}-->",
         0},
        {"<head><STYLE type=text/css>p{margin:0}</STYLE>",
         "<head><STYLE type=text/css>p{margin:0}</STYLE>", 0},
        {"<head><style>p{margin", "<head>" + kBlock + "<style>p{margin", 1},
    };
    for (const Case& c : cases) {
        CAddBuffer html = Buffer(c.in);
        EXPECT_EQ(InjectStyleSheet(html, kStyle.data(), static_cast<int>(kStyle.size()), false),
                  c.result)
            << c.in;
        EXPECT_EQ(Text(html), c.out) << c.in;
    }
    CAddBuffer html = Buffer("<body>");
    EXPECT_EQ(InjectStyleSheet(html, "", 0, false), 0);
    EXPECT_EQ(Text(html), "<body>");
}

TEST(InjectStyleSheet, WritesCharacterReferencesWhenAskedAndKnowsThemAgain) {
    const std::string style = "p{font-family:\x82\x6C\x82\x72}";  // full-width M and S
    const std::string refs = "p{font-family:&#65325;&#65331;}";
    CAddBuffer html = Buffer("<head>");
    EXPECT_EQ(InjectStyleSheet(html, style.data(), static_cast<int>(style.size()), true), 1);
    EXPECT_EQ(Text(html), "<head><STYLE>\r\n<!--\r\n" + refs + "-->\r\n</STYLE>\r\n");
    EXPECT_EQ(InjectStyleSheet(html, style.data(), static_cast<int>(style.size()), true), 0);
    EXPECT_EQ(InjectStyleSheet(html, style.data(), static_cast<int>(style.size()), false), 0);
}

TEST(StyleToCharRefs, WritesEachNonAsciiCharacterAsOneReference) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a{b:c}", "a{b:c}"},
        {"\x82\xA0x", "&#12354;x"},       // hiragana a
        {"\xB1", "&#65393;"},             // half-width katakana a
        {"\x1A\xAC\xA0\x85", "&#8364;"},  // an escape: the euro sign
        // A lead byte without its second byte is converted alone (code page 932 gives its
        // default character); the "<" behind it stays itself.
        {"\x82<", "&#12539;<"},
        {"\x82", "&#12539;"},
    };
    for (const Case& c : cases) {
        CAddBuffer out;
        ASSERT_EQ(StyleToCharRefs(c.in.data(), static_cast<int>(c.in.size()), out), 1);
        EXPECT_EQ(Text(out), c.out) << c.in;
    }
}

TEST(MakeBodyEditable, RewritesTheFirstBodyStartTagKeepingItsAttributesOrPutsOneInFront) {
    struct Case {
        std::string in;
        bool editable;
        std::string out;
    } cases[] = {
        {"<html><BODY class=x>t</body>", true, "<html><body contenteditable=\"true\" class=x>t</body>"},
        {"<body contenteditable=\"true\">t", false, "<body>t"},
        {"<\r\n body\tid=1>t", false, "<body\tid=1>t"},
        {"<body bgcolor=\"#fff\" CONTENTEDITABLE='false' style=\"a:b\">", true,
         "<body contenteditable=\"true\" bgcolor=\"#fff\" style=\"a:b\">"},
        {"<body style=\"x\" contenteditable=\"true\">", false, "<body style=\"x\">"},
        {"<body contenteditable>t", false, "<body>t"},
        {"</body><body>", false, "</body><body>"},
        {"<tbody><bodyx>t", false, "<body><tbody><bodyx>t"},
        {"a<body x", false, "a<body x>"},
        {"text", true, "<body contenteditable=\"true\">text"},
        {"\x82<body>", false, "<body>\x82<body>"},  // that "<" is a second byte
        {"", false, "<body>"},
    };
    for (const Case& c : cases) {
        CAddBuffer html = Buffer(c.in);
        ASSERT_EQ(MakeBodyEditable(html, c.editable), 1);
        EXPECT_EQ(Text(html), c.out) << c.in;
    }
}

}  // namespace
