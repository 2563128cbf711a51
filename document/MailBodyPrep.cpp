#include "document/MailBodyPrep.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "document/ImageLinkScan.h"
#include "document/TextScan.h"
#include "text/ExtSjis.h"

namespace {

constexpr char kStyleOpen[] = "<STYLE>\r\n<!--\r\n";
constexpr char kStyleClose[] = "-->\r\n</STYLE>\r\n";
constexpr char kEmptyHead[] = "<head>\r\n</head>\r\n";
constexpr int kHeadOpenLength = 8;  // "<head>\r\n": the style block goes right behind it

// The blanks a browser's tokenizer takes between a tag's name and its attributes.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The keyword at pos, without case, followed by a byte that is no letter (or the text end).
bool KeywordAt(const char* text, int length, int pos, const char* word, int wordLength) {
    if (!StartsWithWord(text + pos, length - pos, word, wordLength)) return false;
    return pos + wordLength >= length || !IsAsciiLetter(text[pos + wordLength]);
}

// The first ">" at or after a search start, and whether the character before it is a single
// "]". Markers that stand before the same ">" share one walk to it, so a body dense with markers
// that never close is still read once: every walk starts beyond the ">" the last one found.
class BracketCloseMemo {
public:
    // Offset of that ">" when a "]" stands right before it; -1 when it has none or there is no
    // ">" left. from is a character start, as every walk over the body is aligned the same way.
    int Find(const char* text, int length, int from) {
        if (from > gt_) Walk(text, length, from);
        return bracket_ ? gt_ : -1;
    }

private:
    void Walk(const char* text, int length, int from) {
        bool bracket = false;
        for (int i = from; i < length;) {
            const int n = CharBytes(text + i, length - i);
            if (n == 1 && text[i] == '>') {
                gt_ = i;
                bracket_ = bracket;
                return;
            }
            bracket = n == 1 && text[i] == ']';
            i += n;
        }
        gt_ = length;  // no ">" up to the end: no later search finds one either
        bracket_ = false;
    }

    int gt_ = -1;
    bool bracket_ = false;
};

// Offset just past the ">" of the tag whose "<" is at lt, or -1 when the text ends first.
int TagEnd(const char* text, int length, int lt) {
    const int gt = FindChar(text, length, lt, '>');
    return gt < 0 ? -1 : gt + 1;
}

bool BeginsWith(const char* text, int length, const char* prefix, int prefixLength) {
    return prefixLength > 0 && length >= prefixLength && memcmp(text, prefix, prefixLength) == 0;
}

// The first offset at or after from that holds "<", the escape byte or a byte of 0x80 or above.
// Every byte before it is a character of its own, so a walk may pass them all at once: eight at
// a time while a word holds none of those bytes.
int SingleBytesEnd(const char* s, int n, int from) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    int i = from;
    while (n - i >= 8) {
        uint64_t word;
        memcpy(&word, s + i, sizeof word);
        const uint64_t lt = word ^ (kOnes * '<');
        const uint64_t esc = word ^ (kOnes * kEscapeByte);
        const uint64_t zeroLt = (lt - kOnes) & ~lt & kHigh;
        const uint64_t zeroEsc = (esc - kOnes) & ~esc & kHigh;
        if ((word & kHigh) | zeroLt | zeroEsc) break;
        i += 8;
    }
    while (i < n && s[i] != '<' && s[i] != static_cast<char>(kEscapeByte) &&
           static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

enum class HeadScan { kPresent, kInsertAt, kNoHead };

// Offset just past the prolog item at i: a document type declaration, a comment or an XML
// declaration; -1 when none stands there or it does not end.
int PrologItemEnd(const char* s, int n, int i) {
    if (BeginsWith(s + i, n - i, "<!--", 4)) {
        const int close = FindWord(s, n, i + 4, "-->", 3);
        return close < 0 ? -1 : close + 3;
    }
    if (StartsWithWord(s + i, n - i, "<!doctype", 9) || BeginsWith(s + i, n - i, "<?", 2)) {
        return TagEnd(s, n, i);
    }
    return -1;
}

// The head start tag at i: "<head" with or without attributes.
bool HeadTagAt(const char* s, int n, int i) {
    if (!StartsWithWord(s + i, n - i, "<head", 5)) return false;
    return i + 5 < n && (s[i + 5] == '>' || s[i + 5] == '/' || IsHtmlSpace(s[i + 5]));
}

// Walks the leading tags of the document: notes where a <HEAD> ends and stops at the first
// style block (finding out whether it already carries the style sheet) or at any other content.
HeadScan ScanHead(const char* s, int n, const char* style, int styleLength, const char* refs,
                  int refsLength, int* insertAt) {
    int i = 0;
    *insertAt = -1;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c <= 0x20) {
            ++i;
            continue;
        }
        if (c != '<') break;
        // The document type declaration, comments and an XML declaration come before the head;
        // the style block goes into the real head behind them, so the document keeps its mode.
        if (const int end = PrologItemEnd(s, n, i); end >= 0) {
            i = end;
            continue;
        }
        if (HeadTagAt(s, n, i)) {
            i = TagEnd(s, n, i);
            if (i < 0) break;
            if (*insertAt < 0) {
                int at = i;
                if (at < n && s[at] == '\r') ++at;
                if (at < n && s[at] == '\n') ++at;
                *insertAt = at;
            }
            continue;
        }
        if (StartsWithWord(s + i, n - i, "<style", 6)) {
            int p = TagEnd(s, n, i);
            if (p < 0) break;
            while (p < n && IsHtmlSpace(s[p])) ++p;
            if (BeginsWith(s + p, n - p, "<!--", 4)) p += 4;
            while (p < n && IsHtmlSpace(s[p])) ++p;
            if (BeginsWith(s + p, n - p, style, styleLength) ||
                BeginsWith(s + p, n - p, refs, refsLength)) {
                return HeadScan::kPresent;
            }
            break;
        }
        if (StartsWithWord(s + i, n - i, "<html", 5) || StartsWithWord(s + i, n - i, "<meta", 5)) {
            i = TagEnd(s, n, i);
            if (i < 0) break;
            continue;
        }
        break;
    }
    return *insertAt >= 0 ? HeadScan::kInsertAt : HeadScan::kNoHead;
}

// Where a new head goes: behind the prolog (document type, comments) and a leading
// "<html ...>" with the control bytes after it; at the start when the text begins otherwise.
int NewHeadPosition(const char* s, int n) {
    int at = 0;
    for (int i = 0; i < n;) {
        if (static_cast<unsigned char>(s[i]) <= 0x20) {
            ++i;
            continue;
        }
        const int end = s[i] == '<' ? PrologItemEnd(s, n, i) : -1;
        if (end < 0) {
            if (StartsWithWord(s + i, n - i, "<html", 5)) at = i;
            break;
        }
        at = i = end;
    }
    if (!StartsWithWord(s + at, n - at, "<html", 5)) return at;
    int p = TagEnd(s, n, at);
    if (p < 0) return at;
    while (p < n && static_cast<unsigned char>(s[p]) < 0x20) ++p;
    return p;
}

}  // namespace

void RemoveConditionalComments(CAddBuffer& html) {
    const char* s = html.Data();
    const int n = html.Length();
    CAddBuffer out;
    int copied = 0;  // input up to here is in out (or needs no copy yet)
    bool removedAny = false;
    BracketCloseMemo bracketClose;
    for (int i = 0; i < n;) {
        if (s[i] != '<') {
            i = SingleBytesEnd(s, n, i);
            if (i < n && s[i] != '<') i += CharBytes(s + i, n - i);
            continue;
        }
        int removeEnd = -1;
        if (BeginsWith(s + i, n - i, "<!--[", 5) && KeywordAt(s, n, i + 5, "if", 2)) {
            // Downlevel-hidden: everything up to the comment's end goes. Without an end the
            // rest of the body is left as it is.
            const int close = FindWord(s, n, i + 7, "-->", 3);
            if (close < 0) break;
            removeEnd = close + 3;
        } else if (BeginsWith(s + i, n - i, "<![", 3) &&
                   (KeywordAt(s, n, i + 3, "if", 2) || KeywordAt(s, n, i + 3, "endif", 5))) {
            // Downlevel-revealed: only the marker goes, its content stays.
            const int close = bracketClose.Find(s, n, i + 3);
            if (close >= 0) removeEnd = close + 1;
        }
        if (removeEnd < 0) {
            ++i;
            continue;
        }
        if (!removedAny) {
            // The body only shrinks: room for all of it at once, so the copy never moves.
            if (!out.Append(nullptr, n)) return;
            out.Truncate(0);
        }
        if (!out.Append(s + copied, i - copied)) return;  // out of memory: the body stays
        copied = removeEnd;
        i = removeEnd;
        removedAny = true;
    }
    if (!removedAny) return;
    if (!out.Append(s + copied, n - copied)) return;
    html = std::move(out);
}

namespace {

constexpr int kDisarmPrefixLength = sizeof kDisarmPrefix - 1;

bool IsRefreshValue(const char* value, int length) {
    const std::string read = ValueAsBrowserReads(value, length);
    return read.size() == 7 && StartsWithWord(read.data(), 7, "refresh", 7);
}

bool BeginsWithDisarmPrefix(const char* value, int length) {
    return length >= kDisarmPrefixLength && memcmp(value, kDisarmPrefix, kDisarmPrefixLength) == 0;
}

// A value the disarming must prefix: a refresh directive, or one that only looks disarmed (a
// mail's own "x-pmh-refresh", which the rearming would otherwise turn into a live directive).
bool NeedsDisarming(const char* value, int length) {
    while (BeginsWithDisarmPrefix(value, length)) {
        value += kDisarmPrefixLength;
        length -= kDisarmPrefixLength;
    }
    return IsRefreshValue(value, length);
}

// The first offset at or after a search start where a character of a class stands (or the
// text's length). Searches come in rising order, so one that starts inside the stretch the last
// one read is answered from it, and the text is read once however many searches there are.
class NextOfClass {
public:
    explicit NextOfClass(bool (*inClass)(char)) : inClass_(inClass) {}
    int Find(const char* s, int n, int from) {
        if (from >= from_ && from <= at_) return at_;
        from_ = from;
        for (at_ = from; at_ < n && !inClass_(s[at_]); at_ += CharBytes(s + at_, n - at_)) {
        }
        return at_;
    }

private:
    bool (*inClass_)(char);
    int from_ = -1;
    int at_ = -1;
};

bool IsDoubleQuote(char c) { return c == '"'; }
bool IsSingleQuote(char c) { return c == '\''; }
bool EndsUnquotedValue(char c) { return IsHtmlSpace(c) || c == '>'; }

// Calls onValue(valueStart, valueEnd) for the value of every http-equiv attribute a meta tag
// could hold: each "http-equiv" behind the first "<meta" that stands where the browser's
// tokenizer begins an attribute name (behind a blank, "/" or a quote) with "=" and a value
// behind it. Where it stands is not asked: a meta tag can hide inside another tag's quoted value
// or a comment as the text reads to a walk from its start, yet be a tag to the browser, so
// reading every such attribute lets none escape (one outside a meta tag comes back as it was
// all the same). A quoted value that never ends belongs to a tag the browser drops.
template <typename OnValue>
void ForEachHttpEquiv(const char* s, int n, OnValue onValue) {
    int from = -1;
    for (int i = FindChar(s, n, 0, '<'); i >= 0; i = FindChar(s, n, i + 1, '<')) {
        if (StartsWithWord(s + i, n - i, "<meta", 5) && i + 5 < n &&
            (IsHtmlSpace(s[i + 5]) || s[i + 5] == '/')) {
            from = i + 5;
            break;
        }
    }
    if (from < 0) return;
    NextOfClass doubleQuote(IsDoubleQuote);
    NextOfClass singleQuote(IsSingleQuote);
    NextOfClass valueEnd(EndsUnquotedValue);
    for (int i = from, previous = from - 1; i < n; previous = i, i += CharBytes(s + i, n - i)) {
        const char before = s[previous];
        if (!StartsWithWord(s + i, n - i, "http-equiv", 10) || i - previous != 1 ||
            !(IsHtmlSpace(before) || before == '/' || before == '"' || before == '\''))
            continue;
        int p = i + 10;
        if (p < n && !(IsHtmlSpace(s[p]) || s[p] == '=' || s[p] == '/' || s[p] == '>')) continue;
        while (p < n && IsHtmlSpace(s[p])) ++p;
        if (p >= n || s[p] != '=') continue;
        ++p;
        while (p < n && IsHtmlSpace(s[p])) ++p;
        if (p >= n) return;
        if (s[p] == '"' || s[p] == '\'') {
            const int close = (s[p] == '"' ? doubleQuote : singleQuote).Find(s, n, p + 1);
            if (close < n) onValue(p + 1, close);
        } else {
            onValue(p, valueEnd.Find(s, n, p));
        }
    }
}

// Applies the edits (offset, bytes to delete, text to insert) to html in one pass.
int ApplyEdits(CAddBuffer& html, const std::vector<std::pair<int, int>>& at, const char* insert,
               int insertLength) {
    if (at.empty()) return 0;
    CAddBuffer out;
    int copied = 0;
    for (const auto& [pos, remove] : at) {
        if (!out.Append(html.Data() + copied, pos - copied) ||
            (insertLength > 0 && !out.Append(insert, insertLength)))
            return -1;
        copied = pos + remove;
    }
    if (!out.Append(html.Data() + copied, html.Length() - copied)) return -1;
    html = std::move(out);
    return static_cast<int>(at.size());
}

}  // namespace

int DisarmRefresh(CAddBuffer& html) {
    std::vector<std::pair<int, int>> at;
    const char* s = html.Data();
    ForEachHttpEquiv(s, html.Length(), [&](int from, int to) {
        if (NeedsDisarming(s + from, to - from)) at.emplace_back(from, 0);
    });
    return ApplyEdits(html, at, kDisarmPrefix, kDisarmPrefixLength);
}

int RearmRefresh(CAddBuffer& html) {
    std::vector<std::pair<int, int>> at;
    const char* s = html.Data();
    ForEachHttpEquiv(s, html.Length(), [&](int from, int to) {
        if (BeginsWithDisarmPrefix(s + from, to - from) &&
            NeedsDisarming(s + from + kDisarmPrefixLength, to - from - kDisarmPrefixLength)) {
            at.emplace_back(from, kDisarmPrefixLength);
        }
    });
    return ApplyEdits(html, at, nullptr, 0);
}

namespace {

// The characters an escape may be written as: the printable ones and the blanks that separate
// markup. The escape byte and ESC stay escaped, since as bytes they would begin an escape or a
// JIS run and change how the text behind them reads.
bool WrittenAsItself(wchar_t unit) {
    return (unit >= 0x20 && unit <= 0x7E) || unit == '\t' || unit == '\n' || unit == '\f' ||
           unit == '\r';
}

}  // namespace

int WriteAsciiEscapesAsCharacters(CAddBuffer& html) {
    const char* s = html.Data();
    const int n = html.Length();
    CAddBuffer out;
    int copied = 0;
    int written = 0;
    for (int i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80 && b != kEscapeByte) {
            ++i;
            continue;
        }
        wchar_t unit = 0;
        const int length = DecodeBufferChar(s + i, static_cast<size_t>(n - i), &unit);
        if (b == kEscapeByte && length > 1 && WrittenAsItself(unit)) {
            if (!out.Append(s + copied, i - copied) || !out.AppendByte(static_cast<char>(unit)))
                return -1;
            copied = i + length;
            ++written;
        }
        i += length;
    }
    if (written == 0) return 0;
    if (!out.Append(s + copied, n - copied)) return -1;
    html = std::move(out);
    return written;
}

int CountQuotedImages(const char* html, int length) {
    ImageLinkRules rules;
    int count = 0;
    int from = 0;
    ImageLink link;
    TagEndMemo memo;
    while (FindImageLink(html, length, from, rules, &link, &memo)) {
        ++count;
        from = link.tagEnd;
    }
    return count;
}

bool HasJisEscape(const char* text, int length) {
    for (int i = 0; i + 2 < length; ++i) {
        if (text[i] == 0x1B && text[i + 1] == '(' && text[i + 2] == 'B') return true;
    }
    return false;
}

int InjectStyleSheet(CAddBuffer& html, const char* styleSheet, int styleLength, bool asCharRefs) {
    if (!styleSheet || styleLength <= 0) return 0;
    CAddBuffer refs;
    if (!StyleToCharRefs(styleSheet, styleLength, refs)) return -1;
    // A body that went through here with or without character references carries the one or
    // the other form.
    int insertAt = -1;
    const HeadScan scan = ScanHead(html.Data(), html.Length(), styleSheet, styleLength, refs.Data(),
                                   refs.Length(), &insertAt);
    if (scan == HeadScan::kPresent) return 0;

    CAddBuffer block;
    const bool built = block.Append(kStyleOpen, sizeof kStyleOpen - 1) &&
                       (asCharRefs ? block.Append(refs.Data(), refs.Length())
                                   : block.Append(styleSheet, styleLength)) &&
                       block.Append(kStyleClose, sizeof kStyleClose - 1);
    if (!built) return -1;
    if (scan == HeadScan::kNoHead) {
        const int head = NewHeadPosition(html.Data(), html.Length());
        if (!html.Replace(head, 0, kEmptyHead, sizeof kEmptyHead - 1)) return -1;
        insertAt = head + kHeadOpenLength;
    }
    return html.Replace(insertAt, 0, block.Data(), block.Length()) ? 1 : -1;
}

std::string LeadingProlog(const char* html, int length) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < length;) {
        if (static_cast<unsigned char>(html[i]) <= 0x20) {
            ++i;
            continue;
        }
        const int end = html[i] == '<' ? PrologItemEnd(html, length, i) : -1;
        if (end < 0) break;
        if (first < 0) first = i;
        last = i = end;
    }
    return first < 0 ? std::string() : std::string(html + first, last - first);
}

int PutPrologInFront(const std::string& prolog, CAddBuffer& html) {
    if (prolog.empty() || !LeadingProlog(html.Data(), html.Length()).empty()) return 1;
    const std::string lines = prolog + "\r\n";
    return html.Replace(0, 0, lines.data(), static_cast<int>(lines.size()));
}

int StyleToCharRefs(const char* text, int length, CAddBuffer& out) {
    for (int i = 0; i < length;) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        wchar_t unit = 0;
        int taken = 1;
        bool asRef = false;
        if (b == kEscapeByte && length - i >= kEscapeLength && IsTextEscape(text + i)) {
            // A character code page 932 cannot hold travels as an escape: it is one unit too.
            unit = DecodeTextEscape(text + i);
            taken = kEscapeLength;
            asRef = true;
        } else if (b >= 0x80) {
            taken = IsSjisLeadByte(b) && length - i >= 2 &&
                            static_cast<unsigned char>(text[i + 1]) >= 0x40
                        ? 2
                        : 1;
            DecodeTextChar(text + i, taken, &unit);
            // The conversion gives "?" for bytes that make no single character.
            asRef = unit != L'?';
            if (!asRef) {
                i += taken;
                continue;
            }
        }
        if (!asRef) {
            if (!out.AppendByte(text[i])) return 0;
        } else {
            char ref[16];
            const int n = snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(unit));
            if (!out.Append(ref, n)) return 0;
        }
        i += taken;
    }
    return 1;
}

// The body start tag's own attributes (everything between "<body" and ">") without any
// contenteditable attribute, which only the editing area wants.
std::string BodyAttributesWithoutEditable(const char* s, int from, int to) {
    std::string kept;
    int i = from;
    while (i < to) {
        const int start = i;
        while (i < to && IsHtmlSpace(s[i])) ++i;
        const int nameStart = i;
        while (i < to && !IsHtmlSpace(s[i]) && s[i] != '=' && s[i] != '/') ++i;
        const int nameEnd = i;
        while (i < to && IsHtmlSpace(s[i])) ++i;
        if (i < to && s[i] == '=') {
            ++i;
            while (i < to && IsHtmlSpace(s[i])) ++i;
            if (i < to && (s[i] == '"' || s[i] == '\'')) {
                const char quote = s[i++];
                while (i < to && s[i] != quote) i += CharBytes(s + i, to - i);
                if (i < to) ++i;
            } else {
                while (i < to && !IsHtmlSpace(s[i])) i += CharBytes(s + i, to - i);
            }
        } else {
            i = nameEnd;
        }
        if (i == start) ++i;  // a lone "/" or stray byte: keep it and go on
        const bool editable =
            nameEnd - nameStart == 15 &&
            StartsWithWord(s + nameStart, nameEnd - nameStart, "contenteditable", 15);
        if (!editable) kept.append(s + start, i - start);
    }
    return kept;
}

int MakeBodyEditable(CAddBuffer& html, bool editable) {
    static constexpr char kEditable[] = "<body contenteditable=\"true\"";
    static constexpr char kPlain[] = "<body";
    const std::string open = editable ? kEditable : kPlain;
    const char* s = html.Data();
    const int n = html.Length();
    for (int i = FindChar(s, n, 0, '<'); i >= 0; i = FindChar(s, n, i + 1, '<')) {
        int p = i + 1;
        while (p < n && IsHtmlSpace(s[p])) ++p;
        if (!KeywordAt(s, n, p, "body", 4)) continue;
        const int end = TagEnd(s, n, i);
        const int attributesEnd = end < 0 ? n : end - 1;
        std::string attributes = BodyAttributesWithoutEditable(s, p + 4, attributesEnd);
        // A tag cut by the text's end may end in a lone lead byte, which would take the ">"
        // written behind it for its second byte.
        int last = 0;
        for (int k = 0; k < static_cast<int>(attributes.size());)
            k += (last = CharBytes(attributes.data() + k, static_cast<int>(attributes.size()) - k));
        if (last == 1 && !attributes.empty() &&
            IsSjisLeadByte(static_cast<unsigned char>(attributes.back())))
            attributes += ' ';
        const std::string tag = open + attributes + ">";
        return html.Replace(i, (end < 0 ? n : end) - i, tag.data(), static_cast<int>(tag.size()));
    }
    // A document without a body tag gets one behind its head (the style block lives there),
    // else behind its prolog and "<html ...>": a body tag in front would put the head into
    // the body.
    int at = NewHeadPosition(s, n);
    int head = at;
    while (head < n && IsHtmlSpace(s[head])) ++head;
    if (HeadTagAt(s, n, head)) {
        const int close = FindWord(s, n, head, "</head>", 7);
        if (close >= 0) {
            at = close + 7;
            if (at < n && s[at] == '\r') ++at;
            if (at < n && s[at] == '\n') ++at;
        }
    }
    const std::string tag = open + ">";
    return html.Replace(at, 0, tag.data(), static_cast<int>(tag.size()));
}
