/*
 * Generates random HTML mail bodies for the fuzz targets. MailHtml writes an optional doctype,
 * html and head opener, then a run of HtmlPiece draws, each an image tag, a conditional-comment
 * marker, another common tag or mail text. Image sources come from a table of awkward paths and
 * are then partly rewritten as entities or percent escapes, split by tabs and line ends, or padded
 * with bytes a browser trims, and Quoted wraps attribute values in good, missing, mismatched or
 * unterminated quotes. MetaTag and WithSomeEscapes stand apart, one building refresh-like meta
 * tags, the other seeding printable text with escape sequences led by 0x1A.
 */
#include "Generators.h"

#include <stdio.h>

namespace {

// Ways a browser still reads a character that a byte scan does not see as that character.
std::string Disguise(char c, Rng& rng) {
    // Only '.', '/', '\' and ':' have alternatives; '/' can also become a backslash, and some dot
    // forms have no closing ';'.
    switch (c) {
        case '.': {
            static const char* const kDots[] = {"&#46;", "&#x2e;", "&period;", "%2e",
                                                "%2E",   "&#046",  "&#X2E;"};
            return rng.Pick(kDots);
        }
        case '/': {
            static const char* const kSlashes[] = {"&#47;", "&sol;", "%2f", "\\", "&#x2F;"};
            return rng.Pick(kSlashes);
        }
        // Backslash and colon each get a named or a decimal entity, evenly.
        case '\\': return rng.Percent(50) ? "&bsol;" : "&#92;";
        case ':': return rng.Percent(50) ? "&colon;" : "&#58;";
        default: return std::string(1, c);
    }
}

}  // namespace

std::string ImageSource(Rng& rng) {
    static const char* const kSources[] = {"a.png",
                                           "sub/a.png",
                                           "sub\\a.png",
                                           "..\\a.png",
                                           "../a.png",
                                           "a/../../b.png",
                                           "C:\\Windows\\a.png",
                                           "c:/x/a.png",
                                           "C:a.png",
                                           "\\\\server\\share\\a.png",
                                           "//server/share/a.png",
                                           "/root.png",
                                           "\\root.png",
                                           "file:///C:/x/a.png",
                                           "file://server/share/a.png",
                                           "file:a.png",
                                           "http://example.com/a.png",
                                           "cid:part1@x",
                                           "data:image/png;base64,AAAA",
                                           "%2e%2e/a.png",
                                           ".%2e/a.png",
                                           "a%20b.png",
                                           "a#b.png",
                                           "a%23b.png",
                                           ".",
                                           "..",
                                           "...",
                                           ".. .\\a.png",
                                           "sub\\\\a.png",
                                           "\x95\\a.png",
                                           "a\x1A\x80\x80\x84.png",
                                           "",
                                           " ",
                                           "javascript:x",
                                           "C|/a.png",
                                           "\\\\?\\C:\\a.png"};
    std::string value = rng.Pick(kSources);
    // Each character is disguised independently, half the time, so "../a.png" can become
    // "&#46;.%2fa.png" with the rest untouched.
    if (rng.Percent(30)) {
        // Entity or percent forms of the characters a scan judges by.
        std::string disguised;
        for (char c : value) disguised += rng.Percent(50) ? Disguise(c, rng) : std::string(1, c);
        value = disguised;
    }
    if (rng.Percent(25)) {
        // Tabs and line ends inside, which a browser drops from a URL.
        static const char* const kInvisible[] = {"\t",    "\n",        "\r",   "\r\n",
                                                 "&Tab;", "&NewLine;", "&#9;", "&#10;"};
        // Any position from 0 to size, so the piece can lead, split or end the value; an empty
        // value becomes just the piece.
        const int at = rng.Below(static_cast<int>(value.size()) + 1);
        value.insert(at, rng.Pick(kInvisible));
    }
    if (rng.Percent(20)) {
        // Blanks and control bytes before and after, which a browser trims.
        static const char* const kTrimmed[] = {" ", "  ", "\x01", "\x1F", "\t", "&#32;", "\x0C"};
        // Always a leading piece, a trailing one half the time.
        value = rng.Pick(kTrimmed) + value;
        if (rng.Percent(50)) value += rng.Pick(kTrimmed);
    }
    return value;
}

namespace {

std::string Quoted(const std::string& value, Rng& rng) {
    // Below(8): cases 5 to 7 fall to the default, so a value is properly double-quoted three times
    // in eight; case 2 puts a blank and tab between '=' and the quote.
    switch (rng.Below(8)) {
        case 0: return "'" + value + "'";
        case 1: return value;  // unquoted
        case 2: return " \t\"" + value + "\"";
        case 3: return "\"" + value;  // unterminated
        case 4: return "\"" + value + "'";
        default: return "\"" + value + "\"";
    }
}

// An image-like opening tag; Quoted may leave its value unquoted or open, and 15% of tags get no
// closing '>'.
std::string ImageTag(Rng& rng) {
    static const char* const kTags[] = {"<img ",     "<IMG ",    "<img\t", "<v:imagedata ",
                                        "<v:image ", "<img\r\n", "<image "};
    std::string tag = rng.Pick(kTags);
    // Three tags in ten get an alt before src whose value holds '>' or a whole img tag, possibly
    // unquoted.
    if (rng.Percent(30))
        tag += "alt=" + Quoted(rng.Percent(50) ? "<img src='x.png'>" : "a>b", rng) + " ";
    // Spellings of the attribute, including spaces around '=' and names that only end in "src".
    static const char* const kSrc[] = {"src=", "SRC=", "src =", "src= ", "data-src=", "xsrc="};
    tag += rng.Pick(kSrc);
    // The source comes from ImageSource, so its disguises and padding sit inside whatever quoting
    // Quoted picks.
    tag += Quoted(ImageSource(rng), rng);
    if (rng.Percent(30)) tag += " width=\"10\"";
    // Of the closed tags, one in five is closed with " />".
    if (rng.Percent(85)) tag += rng.Percent(80) ? ">" : " />";
    return tag;
}

std::string ConditionalPiece(Rng& rng) {
    // Well-formed conditional markers mixed with truncated, misspelled or stray closing pieces,
    // with no pairing between them.
    static const char* const kMarkers[] = {"<!--[if mso]>",
                                           "<!--[if gte mso 9]><xml>x</xml><![endif]-->",
                                           "<![if !vml]>",
                                           "<![endif]>",
                                           "<![if ",
                                           "<![endif",
                                           "<![if]>",
                                           "<!--[if",
                                           "<![ENDIF]>",
                                           "<![if !supportLists]>",
                                           "<![endif]-->",
                                           "<!--[endif]-->",
                                           "<![iffy]>",
                                           "<![if x]",
                                           "]>",
                                           "-->"};
    return rng.Pick(kMarkers);
}

std::string OtherTag(Rng& rng) {
    static const char* const kTags[] = {"<div>",
                                        "</div>",
                                        "<p class=\"x\">",
                                        "</p>",
                                        "<br>",
                                        "<b>",
                                        "</b>",
                                        "<a href=\"http://x.y/\">",
                                        "</a>",
                                        "<body>",
                                        "<BODY bgcolor=\"#fff\" contenteditable=\"false\">",
                                        "<body\ncontenteditable>",
                                        "</body>",
                                        "<html>",
                                        "<HTML lang=\"ja\">",
                                        "</html>",
                                        "<head>",
                                        "</head>",
                                        "<HEAD>",
                                        "<meta charset=\"shift_jis\">",
                                        "<style>p{}</style>",
                                        "<STYLE>\r\n<!--\r\nbody{}\r\n-->\r\n</STYLE>",
                                        "<title>t</title>",
                                        "<!-- c -->",
                                        "<!--",
                                        "<!---->",
                                        "<!DOCTYPE html>",
                                        "<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
                                        "<",
                                        "<di",
                                        "<a href='",
                                        "<body",
                                        "<?xml version=\"1.0\"?>",
                                        "<o:p></o:p>"};
    return rng.Pick(kTags);
}

}  // namespace

// A meta tag whose opener, attribute names and values vary in case, spacing, entities, prefixes
// and near-miss spellings.
std::string MetaTag(Rng& rng) {
    static const char* const kOpen[] = {"<meta ",  "<META\t", "<meta\n",    "<meta\f", "<meta/",
                                        "<meta  ", "</meta ", "<metadata ", "<meta"};
    static const char* const kName[] = {"http-equiv",   "HTTP-EQUIV", "Http-Equiv", "http-equiv ",
                                        "http-equiv\f", "name",       "content",    "http-equi"};
    static const char* const kValue[] = {"refresh",
                                         "Refresh",
                                         "REFRESH",
                                         "&#114;efresh",
                                         "&#x52;efresh",
                                         "refres&#104",
                                         " refresh",
                                         "refresh ",
                                         "re\tfresh",
                                         "x-pmh-refresh",
                                         "x-pmh-x-pmh-Refresh",
                                         "x-pmh-",
                                         "X-PMH-refresh",
                                         "content-type",
                                         "0;url=http://127.0.0.1:9/x",
                                         ">"};
    std::string tag = rng.Pick(kOpen);
    // One to three attributes; one name in ten gets no value at all.
    for (int i = rng.Between(1, 3); i > 0; --i) {
        tag += rng.Pick(kName);
        if (rng.Percent(90)) {
            tag += rng.Percent(80) ? "=" : " = ";
            const std::string value = rng.Pick(kValue);
            // Double-quoted, single-quoted or bare, one in three each.
            switch (rng.Below(3)) {
                case 0: tag += "\"" + value + "\""; break;
                case 1: tag += "'" + value + "'"; break;
                default: tag += value; break;
            }
        }
        // Separator after each attribute: a blank 70% of the time, else '/' or a form feed, 15%
        // each.
        tag += rng.Percent(70) ? " " : rng.Percent(50) ? "/" : "\f";
    }
    // One tag in ten is left unclosed; closed ones end in "/>" one time in five.
    if (rng.Percent(90)) tag += rng.Percent(80) ? ">" : "/>";
    return tag;
}

std::string WithSomeEscapes(const std::string& text, Rng& rng) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control and non-ASCII bytes pass through; each printable byte is rewritten 4% of the
        // time.
        if (u < 0x20 || u > 0x7E || !rng.Percent(4)) {
            out += c;
            continue;
        }
        // Two forms: 0x1A, 'u' and four hex digits, so 'A' becomes 0x1A "u0041"; or 0x1A, the byte
        // with its top bit set, 0x80 and 0x84, so 'A' becomes 0x1A 0xC1 0x80 0x84.
        if (rng.Percent(50)) {
            char hex[8];
            // u is at most 0x7E, so four digits and the terminator fit hex[8].
            snprintf(hex, sizeof hex, rng.Percent(50) ? "%04x" : "%04X", u);
            out += "\x1Au";
            out += hex;
        } else {
            out += '\x1A';
            out += static_cast<char>(u | 0x80);
            out += '\x80';
            out += '\x84';
        }
    }
    return out;
}

std::string HtmlPiece(Rng& rng) {
    // Below(10): image tags two in ten, conditional markers two, other tags three, mail text
    // three.
    switch (rng.Below(10)) {
        case 0:
        case 1: return ImageTag(rng);
        case 2:
        case 3: return ConditionalPiece(rng);
        case 4:
        case 5:
        case 6: return OtherTag(rng);
        default: return MailText(rng, 3);
    }
}

std::string MailHtml(Rng& rng, int maxPieces) {
    std::string s;
    // The lowercase doctype form has two leading blanks and no line end.
    if (rng.Percent(30)) s += rng.Percent(50) ? "<!DOCTYPE html>\r\n" : "  <!doctype html>";
    if (rng.Percent(50)) s += "<html>";
    if (rng.Percent(40)) s += rng.Percent(50) ? "<head>\r\n" : "<HEAD>";
    // Zero pieces is possible, so the result can be just the prologue or empty.
    const int pieces = rng.Between(0, maxPieces);
    for (int i = 0; i < pieces; ++i) s += HtmlPiece(rng);
    return s;
}
