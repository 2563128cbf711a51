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
    kLead = 1,     // may begin a double-byte character
    kSpecial = 2,  // handled one by one
};

constexpr char kNbsp[] = "&nbsp;";
constexpr char kBreak[] = "<br>";
constexpr char kNextLine[] = "</DIV>\r\n<DIV>";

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

class HtmlWriter {
public:
    HtmlWriter(CAddBuffer& out, const DoubleByteRule& rule, const char* emptyLine)
        : out_(out), rule_(rule), emptyLine_(emptyLine), linkChars_(LinkCharClasses::FromHost()) {
        for (int b = 0; b < 256; ++b) plain_[b] = rule.lead[b] ? kLead : kPlain;
        static constexpr unsigned char kSpecials[] = {0x01, 0x02, 0x03, 0x04, 0x0A, 0x0D, 0x1A,
                                                      0x1B, ' ',  '<',  '>',  '&',  '"'};
        for (unsigned char b : kSpecials) plain_[b] = kSpecial;
        memcpy(detecting_, plain_, sizeof plain_);
        detecting_[static_cast<unsigned char>('@')] = kSpecial;
        detecting_[static_cast<unsigned char>(':')] = kSpecial;
    }

    bool Ok() const { return ok_; }
    void Put(const char* text) { Put(text, static_cast<int>(strlen(text))); }
    void Put(const char* text, ptrdiff_t count) {
        ok_ &= out_.Append(text, static_cast<int>(count)) != 0;
    }

    // Converts [p, end) with a fresh line state. Marks become links when linking; "@" and ":"
    // are examined when detecting.
    void Convert(const char* p, const char* end, bool linking, bool detecting);

private:
    const char* LineBreak(const char* p, const char* end, int state);
    void Space(int& state);
    const char* MarkedLink(const char* p, const char* end);
    const char* IsoRun(const char* p, const char* end);
    // Writes the anchor for the link text [begin, end): href prefix, the converted text, the
    // same text again as the anchor's content.
    void Anchor(const char* hrefPrefix, const char* begin, const char* end);
    void PutTail(int from) { Put(out_.Data() + from, out_.Length() - from); }

    CAddBuffer& out_;
    const DoubleByteRule& rule_;
    const char* emptyLine_;
    LinkCharClasses linkChars_;
    UrlRunMemo urlMemo_;
    unsigned char plain_[256];
    unsigned char detecting_[256];
    bool ok_ = true;
};

void HtmlWriter::Convert(const char* p, const char* end, bool linking, bool detecting) {
    const unsigned char* classes = detecting ? detecting_ : plain_;
    const char* start = p;
    // Bytes before floor never join a detected link: they end in a double-byte character, an
    // escape, an ISO-2022-JP run or a link already written.
    const char* floor = p;
    int state = 1;  // 1 at a line start, 2 right after a literal space, 0 otherwise
    while (p < end) {
        const char* run = p;
        while (p < end) {
            unsigned char k = classes[static_cast<unsigned char>(*p)];
            if (k == kPlain) {
                ++p;
            } else if (k == kLead) {
                // Only a real trail byte makes a pair; otherwise the lead byte stands alone and
                // the next byte goes through the rules like any other.
                if (end - p >= 2 && rule_.trail[static_cast<unsigned char>(p[1])]) {
                    p += 2;
                    floor = p;
                } else {
                    ++p;
                }
            } else {
                break;
            }
        }
        if (p > run) {
            Put(run, p - run);
            state = 0;
        }
        if (p >= end) break;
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
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;
            case '&': Put("&amp;"); break;
            case '"': Put("&#34;"); break;
            case 0x1A:
                if (IsEscapeAt(p, end)) {
                    Put(p, 4);
                    p += 4;
                    floor = p;
                    state = 0;
                    continue;
                }
                Put(p, 1);
                break;
            case 0x1B:
                if (end - p >= 3 && p[1] == '$' && static_cast<unsigned char>(p[2]) > 0x1F) {
                    p = floor = IsoRun(p, end);
                    state = 0;
                    continue;
                }
                Put(p, 1);
                break;
            case '@':
            case ':': {
                AutoLink link = DetectAutoLink(p, start, floor, end, linkChars_, urlMemo_);
                if (!link.begin) {
                    Put(p, 1);
                    break;
                }
                // The link's first bytes went out already through the plain rules: take them
                // back.
                int written = 0;
                for (const char* q = link.begin; q < p; ++q) written += PlainOutputSize(*q);
                out_.Truncate(out_.Length() - written);
                Anchor(*p == '@' ? "<a href=\"mailto:" : "<a href=\"", link.begin,
                       link.begin + link.length);
                p = floor = link.begin + link.length;
                state = 0;
                continue;
            }
            default:  // a mark byte
                if (linking) {
                    p = floor = MarkedLink(p, end);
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
        out_.Truncate(out_.Length() - 1);
        Put(kNbsp);
    }
}

const char* HtmlWriter::LineBreak(const char* p, const char* end, int state) {
    if (state == 1) {
        Put(emptyLine_);
    } else if (state == 2) {
        out_.Truncate(out_.Length() - 1);
        Put(kNbsp);
    }
    Put(kNextLine);
    // CR LF, CR CR LF, CR CR, a lone CR and a lone LF are one break each.
    if (*p == '\n') return p + 1;
    if (end - p >= 2 && p[1] == '\n') return p + 2;
    if (end - p >= 2 && p[1] == '\r') return end - p >= 3 && p[2] == '\n' ? p + 3 : p + 2;
    return p + 1;
}

void HtmlWriter::Space(int& state) {
    if (state == 2) {
        Put(kNbsp);
        state = 0;
    } else {
        Put(" ", 1);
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
        Anchor("<a href=\"mailto:", text, close);
    } else if (StartsNoCase(text, close, "http:") || StartsNoCase(text, close, "https:") ||
               StartsNoCase(text, close, "mailto:")) {
        Anchor("<a href=\"", text, close);
    } else {
        Convert(text, close, false, false);
    }
    return close < end ? close + 1 : close;
}

void HtmlWriter::Anchor(const char* hrefPrefix, const char* begin, const char* end) {
    Put(hrefPrefix);
    int textAt = out_.Length();
    // Converted straight into the output, so a link text of any length fits.
    Convert(begin, end, false, false);
    int textEnd = out_.Length();
    Put("\">");
    Put(out_.Data() + textAt, textEnd - textAt);
    Put("</a>");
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
    Put(p, q - p);
    return q;
}

}  // namespace

bool AppendTextAsHtml(CAddBuffer& out, const char* source, int count, int charsetIndex, int form,
                      int linkMode) {
    const MailCharset* row = MailCharsetRow(charsetIndex);
    if (!row || !source || count < 0) return false;
    bool linking = linkMode != kLinkNone && Settings().autoUrlDetect != 0;
    bool detecting = linking && linkMode == kLinkDetected;

    // Room for the usual growth up front, so a large mail is not copied at every step.
    int before = out.Length();
    if (!out.Append(nullptr, count / 8 + count + 256)) return false;
    out.Truncate(before);

    HtmlWriter writer(out, *DoubleByteRuleOfRow(charsetIndex), EmptyLineText());
    if (form == kHtmlPage) {
        writer.Put(
            "<HTML><HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=");
        writer.Put(row->name);
        writer.Put("\"></HEAD>\r\n<BODY>\r\n");
    }
    bool wrapped = form == kHtmlPage || form == kHtmlFragment;
    if (wrapped) writer.Put("<DIV>");
    writer.Convert(source, source + count, linking, detecting);
    if (wrapped) writer.Put("</DIV>");
    if (form == kHtmlPage) writer.Put("</BODY></HTML>\r\n");
    return writer.Ok();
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
