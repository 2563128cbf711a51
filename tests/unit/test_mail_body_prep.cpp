#include <gtest/gtest.h>

#include <string>

#include "document/MailBodyPrep.h"
#include "text/ExtSjis.h"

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

// Markers that never find their "]>" before the next ">" stay. A body of them is read once:
// each marker looking for its own ">" to the end made 4 MB of them take hours.
TEST(RemoveConditionalComments, ReadsABodyOfUnclosedMarkersOnce) {
    auto repeated = [](const std::string& unit) {
        std::string body;
        while (body.size() < (4u << 20)) body += unit;
        return body;
    };
    // No ">" anywhere: every marker stays.
    const std::string open = repeated("<![if ");
    EXPECT_TRUE(Removed(open) == open);
    // Each ">" has no "]" before it; only the closed marker at the end goes.
    const std::string unclosed = repeated("<![if a>");
    EXPECT_TRUE(Removed(unclosed + "<![if b]>") == unclosed);
    // One "]>" at the very end: the first marker runs through it, everything after it goes.
    EXPECT_EQ(Removed(repeated("x<![endif ") + "]>"), "x");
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
        // The document type declaration stays first and the block goes into the real head:
        // a head in front of the declaration would put the document into quirks mode and
        // leave the real head's comments outside the head.
        {"<!DOCTYPE html><html><head></head>", "<!DOCTYPE html><html><head>" + kBlock + "</head>",
         1},
        {"<!doctype html>\r\n<!-- saved -->\r\n<html>\r\n<head>\r\n<!-- c --><title>t</title>",
         "<!doctype html>\r\n<!-- saved -->\r\n<html>\r\n<head>\r\n" + kBlock +
             "<!-- c --><title>t</title>",
         1},
        {"<?xml version=\"1.0\"?>\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">\r\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head profile=\"p\"><meta x>",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">\r\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head profile=\"p\">" +
             kBlock + "<meta x>",
         1},
        {"<!DOCTYPE html>\r\n<html lang=ja>\r\n<body>x",
         "<!DOCTYPE html>\r\n<html lang=ja>\r\n<head>\r\n" + kBlock + "</head>\r\n<body>x", 1},
        {"<!DOCTYPE html><body>x", "<!DOCTYPE html><head>\r\n" + kBlock + "</head>\r\n<body>x", 1},
        {"<!DOCTYPE html><html><head><style>\r\n<!--\r\np{margin:0}-->",
         "<!DOCTYPE html><html><head><style>\r\n<!--\r\np{margin:0}-->", 0},
        {"<!-- never closed <head>", "<head>\r\n" + kBlock + "</head>\r\n<!-- never closed <head>",
         1},
        // A declaration that never ends is none: the block behind it would become part of it.
        {"<!DOCTYPE html", "<head>\r\n" + kBlock + "</head>\r\n<!DOCTYPE html", 1},
        {"<headline>", "<head>\r\n" + kBlock + "</head>\r\n<headline>", 1},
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
        {"<html><BODY class=x>t</body>", true,
         "<html><body contenteditable=\"true\" class=x>t</body>"},
        {"<body contenteditable=\"true\">t", false, "<body>t"},
        {"<\r\n body\tid=1>t", false, "<body\tid=1>t"},
        {"<body bgcolor=\"#fff\" CONTENTEDITABLE='false' style=\"a:b\">", true,
         "<body contenteditable=\"true\" bgcolor=\"#fff\" style=\"a:b\">"},
        {"<body style=\"x\" contenteditable=\"true\">", false, "<body style=\"x\">"},
        // A tag cut after a lone lead byte: the ">" written behind it stays a ">".
        {"<body\xE5", false, "<body\xE5 >"},
        {"<body contenteditable>t", false, "<body>t"},
        {"</body><body>", false, "</body><body>"},
        {"<tbody><bodyx>t", false, "<body><tbody><bodyx>t"},
        {"a<body x", false, "a<body x>"},
        {"text", true, "<body contenteditable=\"true\">text"},
        // Without a body tag the head (where the style block goes) stays in front of it.
        {"<head>\r\n<STYLE>s</STYLE>\r\n</head>\r\n<div>t</div>", true,
         "<head>\r\n<STYLE>s</STYLE>\r\n</head>\r\n<body contenteditable=\"true\"><div>t</div>"},
        {"<!DOCTYPE html><html lang=ja><p>t", false, "<!DOCTYPE html><html lang=ja><body><p>t"},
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

namespace {

TEST(LeadingProlog, TakesWhatStandsBeforeTheFirstElement) {
    struct Case {
        std::string html, prolog;
    } cases[] = {
        {"<!DOCTYPE html><html>", "<!DOCTYPE html>"},
        {"\r\n <!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<html>",
         "<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
        {"<?xml version=\"1.0\"?>\r\n<!-- x --><!DOCTYPE html>\r\n<html>",
         "<?xml version=\"1.0\"?>\r\n<!-- x --><!DOCTYPE html>"},
        {"<!DOCTYPE html>\r\n<!-- saved from a tool -->\r\n<html>",
         "<!DOCTYPE html>\r\n<!-- saved from a tool -->"},
        {"<!-- note --><p>a fragment", "<!-- note -->"},
        {"<html><!DOCTYPE html>", ""},  // too late: the browser ignores it there
        {"text<!DOCTYPE html>", ""},
        {"<!DOCTYPE html", ""},  // never ends
        {"<!-- never ends <html>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingProlog(c.html.data(), static_cast<int>(c.html.size())), c.prolog)
            << c.html;
    }
}

TEST(PutPrologInFront, AddsThePrologOnceOnly) {
    struct Case {
        std::string prolog, html, out;
    } cases[] = {
        {"<!DOCTYPE html>\r\n<!-- c -->", "<html><body>x</body></html>",
         "<!DOCTYPE html>\r\n<!-- c -->\r\n<html><body>x</body></html>"},
        {"<!DOCTYPE html>", "<!DOCTYPE html>\r\n<html>", "<!DOCTYPE html>\r\n<html>"},
        {"", "<html>", "<html>"},
    };
    for (const Case& c : cases) {
        CAddBuffer html = Buffer(c.html);
        EXPECT_EQ(PutPrologInFront(c.prolog, html), 1);
        EXPECT_EQ(Text(html), c.out);
    }
}

}  // namespace

namespace {

// A refresh directive is disarmed for the engine and armed again for the saved mail, byte for
// byte; nothing else is touched.
TEST(DisarmRefresh, PrefixesEveryRefreshDirectiveAndRearmTakesItBack) {
    struct Case {
        std::string in, disarmed;
    } cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://x/\">",
         "<meta http-equiv=\"x-pmh-refresh\" content=\"0;url=http://x/\">"},
        {"<META HTTP-EQUIV=Refresh CONTENT=5>", "<META HTTP-EQUIV=x-pmh-Refresh CONTENT=5>"},
        {"<meta content=\">\" http-equiv = 'REFRESH'>",
         "<meta content=\">\" http-equiv = 'x-pmh-REFRESH'>"},
        {"<meta\thttp-equiv=\"&#114;efresh\"/>", "<meta\thttp-equiv=\"x-pmh-&#114;efresh\"/>"},
        {"<body><p>a</p><meta http-equiv=refresh content=0></body>",
         "<body><p>a</p><meta http-equiv=x-pmh-refresh content=0></body>"},
        {"<meta http-equiv=\"content-type\" content=\"text/html\">",
         "<meta http-equiv=\"content-type\" content=\"text/html\">"},
        {"<metadata http-equiv=\"refresh\">", "<metadata http-equiv=\"refresh\">"},
        {"<p http-equiv=\"refresh\">", "<p http-equiv=\"refresh\">"},
        {"<meta name=\"refresh\" content=\"0\">", "<meta name=\"refresh\" content=\"0\">"},
        {"\x82<meta http-equiv=refresh>", "\x82<meta http-equiv=refresh>"},  // "<" is a 2nd byte
        {"<meta http-equiv=\"refresh", "<meta http-equiv=\"refresh"},        // never ends: dropped
        // A form feed separates like any blank.
        {"<meta\fhttp-equiv=\"refresh\">", "<meta\fhttp-equiv=\"x-pmh-refresh\">"},
        {"<meta http-equiv\f=\frefresh\fcontent=0>",
         "<meta http-equiv\f=\fx-pmh-refresh\fcontent=0>"},
        // A mail's own value that looks disarmed gains a prefix as well, so the save gives it
        // back as it was instead of a live directive.
        {"<meta http-equiv=\"x-pmh-refresh\">", "<meta http-equiv=\"x-pmh-x-pmh-refresh\">"},
        {"<meta http-equiv=x-pmh-x-pmh-Refresh>", "<meta http-equiv=x-pmh-x-pmh-x-pmh-Refresh>"},
        {"<meta http-equiv=\"x-pmh-\">", "<meta http-equiv=\"x-pmh-\">"},
        {"<meta http-equiv=\"X-PMH-refresh\">", "<meta http-equiv=\"X-PMH-refresh\">"},
        // A meta tag that a walk from an earlier "<meta" would take for part of a quoted value
        // (in a comment, in another tag's attribute) is a tag to the browser all the same.
        {"<!-- <meta content=' --><meta http-equiv=refresh>'>",
         "<!-- <meta content=' --><meta http-equiv=x-pmh-refresh>'>"},
        {"<meta charset=x><img alt=\"<meta content='\"><meta http-equiv=\"refresh\">'>",
         "<meta charset=x><img alt=\"<meta content='\"><meta http-equiv=\"x-pmh-refresh\">'>"},
        {"<meta content='<meta a=\"' http-equiv=refresh>",
         "<meta content='<meta a=\"' http-equiv=x-pmh-refresh>"},
        // Behind a meta tag, any such attribute is taken; it comes back as it was.
        {"<meta charset=x><p http-equiv=\"refresh\">",
         "<meta charset=x><p http-equiv=\"x-pmh-refresh\">"},
    };
    for (const Case& c : cases) {
        CAddBuffer html = Buffer(c.in);
        const int changed = DisarmRefresh(html);
        EXPECT_EQ(Text(html), c.disarmed) << c.in;
        EXPECT_EQ(changed, c.in == c.disarmed ? 0 : 1) << c.in;
        EXPECT_EQ(RearmRefresh(html), changed) << c.in;
        EXPECT_EQ(Text(html), c.in) << c.in;
    }
}

// Markup spelled with escapes is what the engine reads: written as characters before the body's
// steps, a refresh or a conditional comment spelled so is found like any other.
TEST(WriteAsciiEscapesAsCharacters, WritesWhatTheEngineReadsAsMarkupAsCharacters) {
    char lt[kEscapeLength], gt[kEscapeLength], kana[kEscapeLength], esc[kEscapeLength];
    EncodeTextEscape(lt, L'<');
    EncodeTextEscape(gt, L'>');
    EncodeTextEscape(kana, 0x3042);
    EncodeTextEscape(esc, 0x1B);
    const std::string binaryLt(lt, kEscapeLength), binaryGt(gt, kEscapeLength);
    const std::string binaryKana(kana, kEscapeLength), binaryEsc(esc, kEscapeLength);
    struct Case {
        std::string in, out;
        int written;
    } cases[] = {
        {"\x1au003Cmeta http-equiv=refresh\x1AU003e", "<meta http-equiv=refresh\x1AU003e", 1},
        {"\x1au003cmeta\x1au0009http-equiv=refresh\x1au003E", "<meta\thttp-equiv=refresh>", 3},
        {binaryLt + "![if !vml]" + binaryGt + "x", "<![if !vml]>x", 2},
        // Escapes of other characters, of the escape byte and of ESC stay as they are.
        {binaryKana + "\x1au3042", binaryKana + "\x1au3042", 0},
        {"\x1au001Au003C" + binaryEsc + "$B", "\x1au001Au003C" + binaryEsc + "$B", 0},
        {"\x1au0000\x1au007F", "\x1au0000\x1au007F", 0},
        // A lead byte takes the escape byte for its second byte, as the engine reads it; a cut
        // escape is none.
        {"\x82\x1au003C", "\x82\x1au003C", 0},
        {"a\x1au003", "a\x1au003", 0},
        {"\x1au003", "\x1au003", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        CAddBuffer html = Buffer(c.in);
        EXPECT_EQ(WriteAsciiEscapesAsCharacters(html), c.written) << c.in;
        EXPECT_EQ(Text(html), c.out) << c.in;
    }
}

// Tags that never end are read once: each one runs to the end of the text at most once.
TEST(DisarmRefresh, ReadsABodyOfUnendedMetaTagsOnce) {
    std::string body;
    while (body.size() < (4u << 20)) body += "<meta content='";
    CAddBuffer html = Buffer(body);
    EXPECT_EQ(DisarmRefresh(html), 0);
    EXPECT_TRUE(Text(html) == body);
}

}  // namespace
