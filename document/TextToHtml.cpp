#include "document/TextToHtml.h"

#include <string.h>

#include "document/AutoLink.h"
#include "document/MailCharset.h"
#include "host/ExtSjis.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
#include "host/SizeQuery.h"
#include "host/SystemInfo.h"

namespace {

enum ByteClass : unsigned char {
    kPlain = 0,    // copied as it is
    kSpecial = 1,  // handled one by one
};

constexpr char kNbsp[] = "&nbsp;";
constexpr char kBreak[] = "<br>";
constexpr char kNextLine[] = "</DIV>\r\n<DIV>";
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

bool IsEscapeAt(const char* p, const char* end) { return end - p >= 4 && IsTextEscape(p); }

// Bytes the plain rules write for one byte that is neither a blank, a line end nor a mark.
int PlainOutputSize(char c) {
    switch (c) {
        case '<':
        case '>': return 4;
        case '&':
        case '"': return 5;
        default: return 1;
    }
}

// A write cursor over the output buffer: room is taken in large steps and filled in place, so a
// piece of HTML costs a few stores rather than a call. The buffer's length runs ahead of what
// was written until Finish.
class HtmlSink {
public:
    explicit HtmlSink(CAddBuffer& out) : out_(out) { cursor_ = limit_ = out.Data() + out.Length(); }

    bool Ok() const { return ok_; }
    int Length() const { return static_cast<int>(cursor_ - out_.Data()); }

    bool Reserve(size_t count) {
        return static_cast<size_t>(limit_ - cursor_) >= count || Grow(count);
    }
    void Put(const char* text, size_t count) {
        if (!Reserve(count)) return;
        memcpy(cursor_, text, count);
        cursor_ += count;
    }
    template <size_t N>
    void Put(const char (&literal)[N]) {
        Put(literal, N - 1);
    }
    void PutByte(char byte) {
        if (!Reserve(1)) return;
        *cursor_++ = byte;
    }
    // Appends count bytes already written at from.
    void PutOwn(int from, int count) {
        if (!Reserve(count)) return;
        memcpy(cursor_, out_.Data() + from, count);
        cursor_ += count;
    }
    // The write position with room for count bytes behind it, or null when memory ran out;
    // Advance tells how far was written.
    char* Room(size_t count) { return Reserve(count) ? cursor_ : nullptr; }
    void Advance(char* to) { cursor_ = to; }
    // Takes back the last count bytes written.
    void Drop(int count) {
        int length = Length();
        cursor_ -= count < length ? count : length;
    }
    void Finish() { out_.Truncate(Length()); }

private:
    bool Grow(size_t count) {
        if (!ok_) return false;
        int used = Length();
        out_.Truncate(used);
        size_t step = count > 0x10000 ? count : 0x10000;
        if (step < static_cast<size_t>(used) / 2) step = used / 2;
        if (step > 0x7FFFFFFFu - static_cast<size_t>(used) || !out_.Append(nullptr, int(step))) {
            // The buffer reported it and is empty now: write nothing more.
            ok_ = false;
            cursor_ = limit_ = out_.Data();
            return false;
        }
        cursor_ = out_.Data() + used;
        limit_ = out_.Data() + out_.Length();
        return true;
    }

    CAddBuffer& out_;
    char* cursor_;
    char* limit_;
    bool ok_ = true;
};

class HtmlWriter {
public:
    HtmlWriter(HtmlSink& out, const DoubleByteRule& rule, const char* emptyLine, bool detecting)
        : out_(out), rule_(rule), emptyLine_(emptyLine), emptyLineLength_(strlen(emptyLine)) {
        if (detecting) linkChars_ = LinkCharClasses::FromHost();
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

    HtmlSink& out_;
    const DoubleByteRule& rule_;
    const char* emptyLine_;
    size_t emptyLineLength_;
    LinkCharClasses linkChars_;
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
    // A character boundary: the units before it have been walked.
    const char* walked = p;
    // Bytes before floor never join a detected link: they end in a double-byte character, an
    // escape, an ISO-2022-JP run or a link already written.
    const char* floor = p;
    int state = 1;  // 1 at a line start, 2 right after a literal space, 0 otherwise
    while (p < end) {
        // Bytes that need nothing are copied while they are scanned, a window at a time.
        size_t window = end - p < kScanWindow ? end - p : kScanWindow;
        char* w = out_.Room(window);
        if (!w) return;
        const char* stop = p + window;
        const char* run = p;
        while (p < stop) {
            while (stop - p >= 4 && (classes[static_cast<unsigned char>(p[0])] |
                                     classes[static_cast<unsigned char>(p[1])] |
                                     classes[static_cast<unsigned char>(p[2])] |
                                     classes[static_cast<unsigned char>(p[3])]) == 0) {
                memcpy(w, p, 4);
                w += 4;
                p += 4;
            }
            if (p >= stop || classes[static_cast<unsigned char>(*p)]) break;
            *w++ = *p++;
        }
        out_.Advance(w);
        if (p > run) state = 0;
        if (p >= end) break;
        if (!classes[static_cast<unsigned char>(*p)]) continue;  // the window ended
        switch (*p) {
            case '\r':
            case '\n':
                p = LineBreak(p, end, state);
                state = 1;
                continue;
            case ' ':
                Space(state);
                ++p;
                continue;
            case '<': out_.Put("&lt;"); break;
            case '>': out_.Put("&gt;"); break;
            case '&': out_.Put("&amp;"); break;
            case '"': out_.Put("&#34;"); break;
            case 0x1A:
                if (IsEscapeAt(p, end)) {
                    out_.Put(p, 4);
                    p = walked = floor = p + 4;
                    state = 0;
                    continue;
                }
                out_.PutByte(*p);
                break;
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
                int written = 0;
                for (const char* q = link.begin; q < p; ++q) written += PlainOutputSize(*q);
                out_.Drop(written);
                if (*p == '@') {
                    Anchor(kMailtoHref, sizeof kMailtoHref - 1, link.begin,
                           link.begin + link.length);
                } else {
                    Anchor(kHref, sizeof kHref - 1, link.begin, link.begin + link.length);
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
    char mark = *p;
    const char* text = p + 1;
    const char* close = text;
    while (close<end&& static_cast<unsigned char>(*close)> 0x04) {
        close += IsEscapeAt(close, end) ? 4 : 1;
    }
    if (mark != 0x01) {
        Anchor(kMailtoHref, sizeof kMailtoHref - 1, text, close);
    } else if (StartsNoCase(text, close, "http:") || StartsNoCase(text, close, "https:") ||
               StartsNoCase(text, close, "mailto:")) {
        Anchor(kHref, sizeof kHref - 1, text, close);
    } else {
        Convert(text, close, false, false);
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

const char* HtmlWriter::IsoRun(const char* p, const char* end) {
    const char* q = p + 3;
    while (q < end && *q != '\r' && *q != '\n') {
        if (*q == 0x1B && end - q >= 3 && q[1] == '(' && static_cast<unsigned char>(q[2]) > 0x1F) {
            q += 3;
            break;
        }
        q += IsEscapeAt(q, end) ? 4 : 1;
    }
    out_.Put(p, q - p);
    return q;
}

}  // namespace

bool AppendTextAsHtml(CAddBuffer& out, const char* source, int count, int charsetIndex, int form,
                      int linkMode) {
    const MailCharset* row = MailCharsetRow(charsetIndex);
    if (!row || !source || count < 0) return false;
    bool linking = linkMode != kLinkNone && Settings().autoUrlDetect != 0;
    bool detecting = linking && linkMode == kLinkDetected;

    HtmlSink sink(out);
    // Mail text grows by about a third (line ends, blanks, links): room for half again up
    // front, so that a large mail is written without moving.
    sink.Reserve(static_cast<size_t>(count) + count / 2 + 256);
    HtmlWriter writer(sink, *DoubleByteRuleOfRow(charsetIndex), EmptyLineText(), detecting);
    if (form == kHtmlPage) {
        sink.Put("<HTML><HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=");
        sink.Put(row->name, strlen(row->name));
        sink.Put("\"></HEAD>\r\n<BODY>\r\n");
    }
    bool wrapped = form == kHtmlPage || form == kHtmlFragment;
    if (wrapped) sink.Put("<DIV>");
    writer.Convert(source, source + count, linking, detecting);
    if (wrapped) sink.Put("</DIV>");
    if (form == kHtmlPage) sink.Put("</BODY></HTML>\r\n");
    sink.Finish();
    return sink.Ok();
}

int TextToHtml(const char* source, char* output, int capacity, int charsetIndex, int form,
               int linkMode) {
    if (!source || !MailCharsetRow(charsetIndex)) return 0;
    size_t length = strlen(source);
    if (length > 0x7FFFFF00u) return 0;
    CAddBuffer html;
    if (!AppendTextAsHtml(html, source, static_cast<int>(length), charsetIndex, form, linkMode)) {
        return 0;
    }
    return SizeQueryCopy(html.Data(), html.Length(), output, capacity);
}
