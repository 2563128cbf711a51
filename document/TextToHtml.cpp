#include "document/TextToHtml.h"

#include <stdint.h>
#include <string.h>

#include "document/AutoLink.h"
#include "document/HtmlSink.h"
#include "document/MailCharset.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "text/AddBuffer.h"
#include "text/ExtSjis.h"
#include "text/SizeQuery.h"

namespace {

enum ByteClass : unsigned char {
    kPlain = 0,    // copied as it is
    kSpecial = 1,  // handled one by one; all such bytes are below 0x41
};

constexpr char kNbsp[] = "&nbsp;";
constexpr char kBreak[] = "<br>";
constexpr char kNextLine[] = "</DIV>\r\n<DIV>";
// A byte below 0x41 in a word shows as a high bit in (word - kBelow41) & ~word & kHighBits.
constexpr uint64_t kBelow41 = 0x4141414141414141u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
// Input bytes scanned between two checks for room in the output.
constexpr ptrdiff_t kScanWindow = 0x10000;
constexpr char kHref[] = "<a href=\"";
constexpr char kMailtoHref[] = "<a href=\"mailto:";

// How an empty line shows: "<br>" where the engine keeps empty DIVs open with it (WebView2, or
// Internet Explorer in its version 11 mode), "&nbsp;" for older document modes.
const char* EmptyLineText() {
    switch (Settings().returnConv) {
        case 1: return kNbsp;
        case 2: return kBreak;
        default: break;
    }
    if (Process().edgeSubModule != nullptr && Settings().engine == 1) return kBreak;
    return ReadEmulationValueWithFallback() >= 11000 ? kBreak : kNbsp;
}

bool StartsNoCase(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p) {
        if (p >= end) return false;
        char c = *p >= 'A' && *p <= 'Z' ? char(*p - 'A' + 'a') : *p;
        if (c != *word) return false;
    }
    return true;
}

// Length of a zero-terminated text, a machine word at a time. Reads are aligned to the word,
// so they never reach into a page the text does not touch.
size_t TextLength(const char* text) {
    const char* p = text;
    while (reinterpret_cast<uintptr_t>(p) % sizeof(uintptr_t) != 0) {
        if (*p == 0) return static_cast<size_t>(p - text);
        ++p;
    }
    constexpr uintptr_t kOnes = ~uintptr_t(0) / 0xFF;
    constexpr uintptr_t kHighs = kOnes * 0x80;
    for (;; p += sizeof(uintptr_t)) {
        uintptr_t word;
        memcpy(&word, p, sizeof word);
        if (((word - kOnes) & ~word & kHighs) != 0) break;
    }
    while (*p != 0) ++p;
    return static_cast<size_t>(p - text);
}

bool IsEscapeAt(const char* p, const char* end) { return end - p >= 4 && IsTextEscape(p); }

// Bytes the plain rules write for one byte that is neither a blank, a line end nor a mark.
struct PlainSizes {
    unsigned char of[256];
    constexpr PlainSizes() : of() {
        for (int b = 0; b < 256; ++b) of[b] = 1;
        of[static_cast<unsigned char>('<')] = of[static_cast<unsigned char>('>')] = 4;
        of[static_cast<unsigned char>('&')] = of[static_cast<unsigned char>('"')] = 5;
    }
};
constexpr PlainSizes kPlainSizes;

// The entity a byte that HTML reads as markup is written as, or null for any other byte.
const char* EntityOf(char byte) {
    switch (byte) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '"': return "&#34;";
        default: return nullptr;
    }
}

// The length of the escape at p (0x1A and three bytes, or 0x1A "u" and four hexadecimal
// digits), 0 when none stands there. Whoever reads the page turns an escape into the character
// it stands for before any markup is read: for one of the characters of markup, *entity is the
// entity to write instead (else null).
int EscapeAt(const char* p, const char* end, const char** entity) {
    *entity = nullptr;
    if (*p != static_cast<char>(kEscapeByte)) return 0;
    wchar_t unit = 0;
    const int length = DecodeBufferChar(p, static_cast<size_t>(end - p), &unit);
    if (length == 1) return 0;
    if (unit < 0x80) *entity = EntityOf(static_cast<char>(unit));
    return length;
}

int PlainOutputSize(const char* begin, const char* end) {
    int size = 0;
    for (const char* q = begin; q < end; ++q)
        size += kPlainSizes.of[static_cast<unsigned char>(*q)];
    return size;
}

// What one conversion needs to know besides its text, read once so that a count and the
// writing that follows it see the same.
struct Conversion {
    const MailCharset* row = nullptr;
    const DoubleByteRule* rule = nullptr;
    const char* emptyLine = nullptr;
    bool linking = false;    // marks become links
    bool detecting = false;  // URLs and addresses in the text become links
    // ISO-2022-JP runs go out as they are only where the page's decoder turns them into
    // characters before any markup is read (the iso-2022-jp row); under every other charset
    // their bytes are read as markup, so "<", ">", "&" and '"' in them are escaped.
    bool rawIsoRuns = false;
    LinkCharClasses linkChars;
};

bool PrepareConversion(Conversion& c, int charsetIndex, int linkMode) {
    c.row = MailCharsetRow(charsetIndex);
    c.rule = DoubleByteRuleOfRow(charsetIndex);
    if (!c.row || !c.rule) return false;
    c.emptyLine = EmptyLineText();
    c.rawIsoRuns = charsetIndex == 0;
    c.linking = linkMode != kLinkNone && Settings().autoUrlDetect != 0;
    c.detecting = c.linking && linkMode == kLinkDetected;
    if (c.detecting) c.linkChars = LinkCharClasses::FromHost();
    return true;
}

class HtmlWriter {
public:
    HtmlWriter(HtmlSink& out, const Conversion& conversion)
        : out_(out),
          rule_(*conversion.rule),
          emptyLine_(conversion.emptyLine),
          emptyLineLength_(strlen(conversion.emptyLine)),
          rawIsoRuns_(conversion.rawIsoRuns),
          linkChars_(conversion.linkChars) {
        memset(plain_, kPlain, sizeof plain_);
        static constexpr unsigned char kSpecials[] = {0x01, 0x02, 0x03, 0x04, 0x0A, 0x0D, 0x1A,
                                                      0x1B, ' ',  '<',  '>',  '&',  '"'};
        for (unsigned char b : kSpecials) plain_[b] = kSpecial;
        memcpy(detecting_, plain_, sizeof plain_);
        detecting_[static_cast<unsigned char>('@')] = kSpecial;
        detecting_[static_cast<unsigned char>(':')] = kSpecial;
    }

    // Converts [p, end) with a fresh line state. Marks become links when linking; "@" and ":"
    // are examined when detecting.
    void Convert(const char* p, const char* end, bool linking, bool detecting);

private:
    const char* LineBreak(const char* p, const char* end, int state);
    void Space(int& state);
    const char* MarkedLink(const char* p, const char* end);
    const char* IsoRun(const char* p, const char* end);
    // Walks the units from walked up to the "@" or ":" at at, moving floor behind each
    // double-byte character and walked behind the byte at at. True when that byte is the second
    // of a double-byte character.
    bool WalkUnits(const char*& walked, const char* at, const char*& floor) const;
    // Writes the anchor for the link text [begin, end): href prefix, the converted text, the
    // same text again as the anchor's content.
    void Anchor(const char* hrefPrefix, size_t prefixLength, const char* begin, const char* end);
    // The same for a link found in the text, whose bytes all stand in URLs or addresses.
    void DetectedAnchor(const char* hrefPrefix, size_t prefixLength, const char* begin,
                        const char* end);

    HtmlSink& out_;
    const DoubleByteRule& rule_;
    const char* emptyLine_;
    size_t emptyLineLength_;
    bool rawIsoRuns_;
    // A marked link was cut at a line break: the next mark closes it and writes nothing.
    bool markToClose_ = false;
    const LinkCharClasses& linkChars_;
    UrlRunMemo urlMemo_;
    unsigned char plain_[256];
    unsigned char detecting_[256];
};

// The scan copies every byte that needs nothing without asking whether it begins a double-byte
// character: none of the bytes that need something can end a pair, except "@", so pairs matter
// only where a link may begin. There the units from the last known character boundary on are
// walked, each byte once over the whole text.
void HtmlWriter::Convert(const char* p, const char* end, bool linking, bool detecting) {
    const unsigned char* classes = detecting ? detecting_ : plain_;
    const char* start = p;
    // A character boundary up to which the units have been walked, or behind a byte no link
    // reaches over.
    const char* walked = p;
    // Bytes before floor never join a detected link: they end in a double-byte character, an
    // escape, an ISO-2022-JP run or a link already written.
    const char* floor = p;
    int state = 1;  // 1 at a line start, 2 right after a literal space, 0 otherwise
    while (p < end) {
        // Bytes that need nothing are copied while they are scanned, a window at a time.
        size_t window = out_.Window(end - p < kScanWindow ? end - p : kScanWindow);
        if (!out_.Ok()) return;
        if (window == 0) {
            // A full block: a byte that needs nothing would be copied, which no longer fits;
            // the bytes handled one by one below may still write nothing (a dropped mark).
            if (!classes[static_cast<unsigned char>(*p)]) return out_.PutByte(*p);
        }
        char* w = out_.Cursor();
        const char* stop = p + window;
        const char* run = p;
        while (p < stop) {
            // Every byte that needs something lies below 0x41: eight bytes at a time while none
            // of them does.
            while (stop - p >= 8) {
                uint64_t word;
                memcpy(&word, p, sizeof word);
                if (((word - kBelow41) & ~word & kHighBits) != 0) break;
                memcpy(w, &word, sizeof word);
                w += 8;
                p += 8;
            }
            const char* look = stop - p > 8 ? p + 8 : stop;
            while (p < look && !classes[static_cast<unsigned char>(*p)]) *w++ = *p++;
            if (p < look) break;
        }
        out_.Advance(w);
        if (p > run) state = 0;
        if (p >= end) break;
        if (!classes[static_cast<unsigned char>(*p)]) continue;  // the window ended
        switch (*p) {
            case '\r':
            case '\n':
                p = walked = LineBreak(p, end, state);
                state = 1;
                continue;
            case ' ':
                Space(state);
                walked = ++p;
                continue;
            case '<': out_.Put("&lt;"); break;
            case '>': out_.Put("&gt;"); break;
            case '&': out_.Put("&amp;"); break;
            case '"': out_.Put("&#34;"); break;
            case 0x1A: {
                const char* entity = nullptr;
                if (const int length = EscapeAt(p, end, &entity)) {
                    if (entity) {
                        out_.Put(entity, strlen(entity));
                    } else {
                        out_.Put(p, length);
                    }
                    p = walked = floor = p + length;
                    state = 0;
                    continue;
                }
                out_.PutByte(*p);
                break;
            }
            case 0x1B:
                if (end - p >= 3 && p[1] == '$' && static_cast<unsigned char>(p[2]) > 0x1F) {
                    p = walked = floor = IsoRun(p, end);
                    state = 0;
                    continue;
                }
                out_.PutByte(*p);
                break;
            case '@':
            case ':': {
                if (WalkUnits(walked, p, floor)) {
                    // The second byte of a double-byte character.
                    out_.PutByte(*p);
                    break;
                }
                AutoLink link = DetectAutoLink(p, start, floor, end, linkChars_, urlMemo_);
                if (!link.begin) {
                    out_.PutByte(*p);
                    break;
                }
                // The link's first bytes went out already through the plain rules: take them
                // back.
                out_.Drop(PlainOutputSize(link.begin, p));
                if (*p == '@') {
                    DetectedAnchor(kMailtoHref, sizeof kMailtoHref - 1, link.begin,
                                   link.begin + link.length);
                } else {
                    DetectedAnchor(kHref, sizeof kHref - 1, link.begin, link.begin + link.length);
                }
                p = walked = floor = link.begin + link.length;
                state = 0;
                continue;
            }
            default:  // a mark byte
                if (linking) {
                    p = walked = floor = MarkedLink(p, end);
                } else {
                    ++p;
                }
                state = 0;
                continue;
        }
        // No link reaches back over a byte that belongs to none: units before it need no walk.
        if (!linkChars_.url[static_cast<unsigned char>(*p)] &&
            !linkChars_.address[static_cast<unsigned char>(*p)]) {
            walked = p + 1;
        }
        ++p;
        state = 0;
    }
    // A line's last blank would be lost in the page: it shows as a no-break space.
    if (state == 2) {
        out_.Drop(1);
        out_.Put(kNbsp);
    }
}

bool HtmlWriter::WalkUnits(const char*& walked, const char* at, const char*& floor) const {
    const char* q = walked;
    while (q < at) {
        // Only a real trail byte makes a pair; otherwise the lead byte stands alone.
        if (rule_.lead[static_cast<unsigned char>(q[0])] &&
            rule_.trail[static_cast<unsigned char>(q[1])]) {
            q += 2;
            floor = q;
        } else {
            ++q;
        }
    }
    walked = q == at ? at + 1 : q;
    return q != at;
}

const char* HtmlWriter::LineBreak(const char* p, const char* end, int state) {
    if (state == 1) {
        out_.Put(emptyLine_, emptyLineLength_);
    } else if (state == 2) {
        out_.Drop(1);
        out_.Put(kNbsp);
    }
    out_.Put(kNextLine);
    // CR LF, CR CR LF, CR CR, a lone CR and a lone LF are one break each.
    if (*p == '\n') return p + 1;
    if (end - p >= 2 && p[1] == '\n') return p + 2;
    if (end - p >= 2 && p[1] == '\r') return end - p >= 3 && p[2] == '\n' ? p + 3 : p + 2;
    return p + 1;
}

void HtmlWriter::Space(int& state) {
    if (state == 2) {
        out_.Put(kNbsp);
        state = 0;
    } else {
        out_.PutByte(' ');
        state = 2;
    }
}

const char* HtmlWriter::MarkedLink(const char* p, const char* end) {
    if (markToClose_) {
        // The closing mark of a link that a line break already ended.
        markToClose_ = false;
        return p + 1;
    }
    char mark = *p;
    const char* text = p + 1;
    // A link ends at its closing mark or at a line break, whichever comes first: a line break
    // inside an href would carry the next line's markup into the address.
    const char* close = text;
    while (close<end&& static_cast<unsigned char>(*close)> 0x04 && *close != '\r' &&
           *close != '\n') {
        close += IsEscapeAt(close, end) ? 4 : 1;
    }
    if (close == text) {
        // An empty link shows nothing and leads nowhere.
    } else if (mark != 0x01) {
        Anchor(kMailtoHref, sizeof kMailtoHref - 1, text, close);
    } else if (StartsNoCase(text, close, "http:") || StartsNoCase(text, close, "https:") ||
               StartsNoCase(text, close, "mailto:")) {
        Anchor(kHref, sizeof kHref - 1, text, close);
    } else {
        Convert(text, close, false, false);
    }
    if (close < end && (*close == '\r' || *close == '\n')) {
        // The rest of the marked text is ordinary text on the next lines.
        markToClose_ = true;
        return close;
    }
    return close < end ? close + 1 : close;
}

void HtmlWriter::Anchor(const char* hrefPrefix, size_t prefixLength, const char* begin,
                        const char* end) {
    out_.Put(hrefPrefix, prefixLength);
    int textAt = out_.Length();
    // Converted straight into the output, so a link text of any length fits.
    Convert(begin, end, false, false);
    int textEnd = out_.Length();
    out_.Put("\">");
    out_.PutOwn(textAt, textEnd - textAt);
    out_.Put("</a>");
}

void HtmlWriter::DetectedAnchor(const char* hrefPrefix, size_t prefixLength, const char* begin,
                                const char* end) {
    // A detected link holds only bytes from 0x21 to 0x7E, so converting it only escapes; the
    // room it takes is known exactly.
    size_t textLength = static_cast<size_t>(PlainOutputSize(begin, end));
    if (!out_.Reserve(prefixLength + 2 * textLength + 6)) return;
    char* w = out_.Cursor();
    memcpy(w, hrefPrefix, prefixLength);
    w += prefixLength;
    char* text = w;
    if (textLength == static_cast<size_t>(end - begin)) {
        memcpy(w, begin, textLength);
        w += textLength;
    } else {
        for (const char* q = begin; q < end; ++q) {
            const char* entity = EntityOf(*q);
            if (!entity) {
                *w++ = *q;
                continue;
            }
            const size_t n = strlen(entity);
            memcpy(w, entity, n);
            w += n;
        }
    }
    memcpy(w, "\">", 2);
    memcpy(w + 2, text, textLength);
    memcpy(w + 2 + textLength, "</a>", 4);
    out_.Advance(w + 6 + textLength);
}

const char* HtmlWriter::IsoRun(const char* p, const char* end) {
    const char* q = p + 3;
    // Whether the run ends with the escape back to ASCII or JIS-Roman, the single-byte sets in
    // which a browser reads "<", ">", "&" and '"' as themselves.
    bool backToAscii = false;
    while (q < end && *q != '\r' && *q != '\n') {
        if (*q == 0x1B && end - q >= 3 && q[1] == '(' && static_cast<unsigned char>(q[2]) > 0x1F) {
            backToAscii = q[2] == 'B' || q[2] == 'J';
            q += 3;
            break;
        }
        q += IsEscapeAt(q, end) ? 4 : 1;
    }
    // A browser's ISO-2022-JP decoder opens a run only with "ESC $ @" or "ESC $ B"; behind any
    // other designation it reads the bytes as ASCII, so they are escaped like plain text.
    if (rawIsoRuns_ && (p[2] == '@' || p[2] == 'B')) {
        out_.Put(p, q - p);
        // A run cut by a line end, a link's end or the text's end would leave the decoder
        // reading the converter's own markup as two-byte characters.
        if (!backToAscii) out_.Put("\x1b(B");
        return q;
    }
    const char* copied = p;
    for (const char* r = p; r < q;) {
        const char* entity = nullptr;
        int length = EscapeAt(r, q, &entity);
        if (length == 0) {
            length = 1;
            entity = EntityOf(*r);
        }
        r += length;
        if (!entity) continue;
        out_.Put(copied, r - length - copied);
        out_.Put(entity, strlen(entity));
        copied = r;
    }
    out_.Put(copied, q - copied);
    return q;
}

void Run(HtmlSink& sink, const Conversion& c, const char* source, int count, int form) {
    HtmlWriter writer(sink, c);
    if (form == kHtmlPage) {
        sink.Put("<HTML><HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=");
        sink.Put(c.row->name, strlen(c.row->name));
        sink.Put("\"></HEAD>\r\n<BODY>\r\n");
    }
    bool wrapped = form == kHtmlPage || form == kHtmlFragment;
    if (wrapped) sink.Put("<DIV>");
    writer.Convert(source, source + count, c.linking, c.detecting);
    if (wrapped) sink.Put("</DIV>");
    if (form == kHtmlPage) sink.Put("</BODY></HTML>\r\n");
    sink.Finish();
}

}  // namespace

bool AppendTextAsHtml(CAddBuffer& out, const char* source, int count, int charsetIndex, int form,
                      int linkMode) {
    Conversion c;
    if (!source || count < 0 || !PrepareConversion(c, charsetIndex, linkMode)) return false;
    HtmlSink sink(out);
    // Mail text grows by about a third (line ends, blanks, links): room for half again up
    // front, so that a large mail is written without moving.
    sink.Reserve(static_cast<size_t>(count) + count / 2 + 256);
    Run(sink, c, source, count, form);
    return sink.Ok();
}

int TextToHtml(const char* source, char* output, int capacity, int charsetIndex, int form,
               int linkMode) {
    Conversion c;
    if (!source || !PrepareConversion(c, charsetIndex, linkMode)) return 0;
    size_t count = TextLength(source);
    if (count > 0x7FFFFF00u) return 0;
    int length = 0;
    if (output && static_cast<size_t>(capacity) > count) {
        // Room for more than the text: most likely the host's second call with the size it
        // learned. Convert once and copy when it fits.
        CAddBuffer html;
        HtmlSink sink(html);
        sink.Reserve(count + count / 2 + 256);
        Run(sink, c, source, static_cast<int>(count), form);
        if (!sink.Ok()) return 0;
        return SizeQueryCopy(html.Data(), html.Length(), output, capacity);
    }
    // A size query: count without keeping the page. Dropped marks can make a page shorter than
    // its text, so when it fits after all it is written straight into the caller's buffer.
    HtmlSink counter;
    Run(counter, c, source, static_cast<int>(count), form);
    length = counter.Length();
    if (!counter.Ok()) return 0;
    if (!output || length >= capacity) return length;
    HtmlSink writer(output, capacity);
    Run(writer, c, source, static_cast<int>(count), form);
    if (!writer.Ok() || writer.Length() != length) {
        // Both passes see the same text and settings, so they cannot differ; should they, the
        // caller gets an empty text rather than a cut one.
        output[0] = 0;
        return 0;
    }
    return length;
}
