/*
 * Builds random byte strings shaped like the editor's mail text: code page 932 double-byte pairs,
 * 0x1A escapes in two forms, ISO-2022-JP runs, line breaks, link marks and links. Each generator
 * draws only from the Rng passed in, so the same Rng state replays the same text. TextPiece picks
 * one kind at random and MailText concatenates pieces. MarkedLink and IsoRun call other
 * generators, so a link text can hold escapes, runs or breaks.
 */
#include "Generators.h"

#include <stdio.h>

std::string SjisPair(Rng& rng) {
    std::string s;
    // The lead comes from one of the two code page 932 lead ranges: 0x81 to 0x9F seven times in
    // ten, else 0xE0 to 0xFC.
    const int lead = rng.Percent(70) ? rng.Between(0x81, 0x9F) : rng.Between(0xE0, 0xFC);
    s += static_cast<char>(lead);
    static const unsigned char kOddTrails[] = {'\\', '<',  '>',  '"', '@', ':', '\r', '\n', ' ',
                                               0x1A, 0x1B, 0x01, '[', ']', '-', '/',  '='};
    int trail;
    if (rng.Percent(20)) {
        trail = rng.Pick(kOddTrails);  // bytes a scan must not read on their own
    } else {
        // Otherwise the trail comes from one of the two regular trail ranges, 0x40 to 0x7E or 0x80
        // to 0xFC.
        trail = rng.Percent(50) ? rng.Between(0x40, 0x7E) : rng.Between(0x80, 0xFC);
    }
    s += static_cast<char>(trail);
    return s;
}

std::string TextEscape(Rng& rng) {
    std::string s(1, '\x1A');
    // Sometimes one that stands for a character of markup, which the page reads as markup.
    static const char kMarkup[] = {'<', '>', '"', '&', '\'', '/', '.', '\\', '='};
    const int unit = rng.Percent(15)   ? rng.Pick(kMarkup)
                     : rng.Percent(50) ? rng.Between(0, 0xFFFF)
                                       : rng.Between(0xD800, 0xDFFF);
    // The unit's low seven bits and its bits 8 to 14 each go into a byte with the top bit set, so
    // '<' (0x3C) gives 0xBC, 0x80. When WithAsciiEscapesRead decodes the escape, it takes bits 7
    // and 15 from the low two bits of the flag drawn below, so the decoded unit can differ from
    // unit.
    s += static_cast<char>((unit & 0x7F) | 0x80);
    s += static_cast<char>(((unit >> 8) & 0x7F) | 0x80);
    // The flag may equal CR (0x0D) or 0x0C: a scan that reads a flag byte alone sees a break.
    static const unsigned char kFlags[] = {0x84, 0x85, 0x86, 0x87, 0x8C, 0x8F, 0x0D, 0x0C, 0x04};
    s += static_cast<char>(rng.Pick(kFlags));
    switch (rng.Below(7)) {
        case 0: return s.substr(0, rng.Between(1, 3));  // cut
        // Without its top bit, the second byte fails the escape test, so the 0x1A and the bytes
        // after it are read one by one.
        case 1: s[1] = '<'; return s;                   // not an escape
        case 2: {
            // The other form: 0x1A "u" and four hexadecimal digits, sometimes cut.
            char hex[8];
            // unit is at most 0xFFFF, so four digits and the terminating zero fit in hex. For '<'
            // the result is 0x1A "u003c", and most often all six bytes are kept.
            snprintf(hex, sizeof hex, rng.Percent(50) ? "%04x" : "%04X", unit);
            return ("\x1Au" + std::string(hex)).substr(0, rng.Percent(85) ? 6 : rng.Between(1, 5));
        }
        default: return s;
    }
}

std::string IsoRun(Rng& rng) {
    // ESC $ B or ESC $ @ opens the run; these are the two designations WithRunsBlanked accepts.
    std::string s = "\x1B$";
    s += rng.Percent(80) ? 'B' : '@';
    const int pairs = rng.Between(0, 6);
    for (int i = 0; i < pairs; ++i) {
        static const char kJis[] = {'<', '"', '>', '&', '$', 'B', '!', '~', '0', 'b', '\''};
        s += rng.Percent(40) ? rng.Pick(kJis) : static_cast<char>(rng.Between(0x21, 0x7E));
        s += rng.Percent(40) ? rng.Pick(kJis) : static_cast<char>(rng.Between(0x21, 0x7E));
        // Rarely, markup lands inside the run, where a reader must still take it as text.
        if (rng.Percent(5)) s += rng.Percent(50) ? "<b>" : "\"";
    }
    // Three of the five cases close the run with ESC ( B or ESC ( J. The others leave it open, end
    // it at a break, or write ESC ( without its final byte.
    switch (rng.Below(5)) {
        case 0: break;                       // unclosed up to the text's end
        case 1: s += LineBreak(rng); break;  // cut by a break
        case 2: s += "\x1B("; break;         // cut close
        default: s += rng.Percent(80) ? "\x1B(B" : "\x1B(J"; break;
    }
    return s;
}

std::string LineBreak(Rng& rng) {
    static const char* const kBreaks[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\r\r"};
    return rng.Pick(kBreaks);
}

std::string UrlOrAddress(Rng& rng) {
    static const char* const kLinks[] = {"http://example.com/",
                                         "https://www.example.co.jp/a?b=1&c=\"2\"",
                                         "HTTP://x.y/<z>",
                                         "http://a.b",
                                         "user@example.com",
                                         "a.b@mail.example.jp",
                                         "x@y.z",
                                         "mailto:me@example.com",
                                         "https://",
                                         "http://host:80/p#frag",
                                         "http://a.b/\x1A\x80\x80\x84",
                                         "@",
                                         "ftp://a.b/c",
                                         "https://\x82\xA0.jp/",
                                         "a@b.cc.dd.ee.ff.gg"};
    return rng.Pick(kLinks);
}

std::string MarkedLink(Rng& rng) {
    // A link opens with a mark byte from 0x01 to 0x04. The closing mark added below is drawn on
    // its own, so it can differ from the opening one or be missing.
    std::string s(1, static_cast<char>(rng.Between(1, 4)));
    const int pieces = rng.Between(0, 3);
    if (rng.Percent(60)) s += UrlOrAddress(rng);
    for (int i = 0; i < pieces; ++i) {
        switch (rng.Below(6)) {
            case 0: s += LineBreak(rng); break;  // a link text that spans a line
            case 1: s += "<b>\"q\"&amp;"; break;
            case 2: s += TextEscape(rng); break;
            case 3: s += SjisPair(rng); break;
            case 4: s += IsoRun(rng); break;
            default: s += "  x"; break;
        }
    }
    if (rng.Percent(70)) s += static_cast<char>(rng.Between(1, 4));
    return s;
}

std::string TextPiece(Rng& rng) {
    static const char* const kWords[] = {"a",      "word", "  ",     " ",   "\t", "<",
                                         ">",      "&",    "\"",     "'",   "@",  ":",
                                         "&nbsp;", "<b>",  "</DIV>", "\x1A"};
    // Cases 3 and 4 both give a line break, so breaks are drawn twice as often as any other single
    // case.
    switch (rng.Below(12)) {
        case 0: return SjisPair(rng);
        case 1: return TextEscape(rng);
        case 2: return IsoRun(rng);
        case 3:
        case 4: return LineBreak(rng);
        case 5: return MarkedLink(rng);
        case 6: return UrlOrAddress(rng);
        case 7: return std::string(rng.Between(1, 6), ' ');
        default: return rng.Pick(kWords);
    }
}

std::string MailText(Rng& rng, int maxPieces) {
    std::string s;
    // The count may be zero, which gives an empty text.
    const int pieces = rng.Between(0, maxPieces);
    for (int i = 0; i < pieces; ++i) s += TextPiece(rng);
    return s;
}
