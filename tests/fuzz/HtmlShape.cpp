/*
 * Checks HTML produced by the converter. MalformedConvertedHtml holds a page to fixed shape rules.
 * BrowserUrlOf and LeavesFolder tell whether an attribute value, read as a browser reads it,
 * points outside the mail's folder. MetaHttpEquivValues lists the http-equiv values of meta tags
 * the way an HTML tokenizer finds them. Each check first rewrites its input into what a reader
 * would see, then scans that text byte by byte.
 */
#include "HtmlShape.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "text/AddBuffer.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
}

std::string At(size_t i) { return " at " + std::to_string(i); }

// The converter's tags, without "<" and with their attribute names.
bool KnownTag(const std::string& name) {
    static const char* const kNames[] = {"div",   "/div", "a",     "/a",   "br",   "html",
                                         "/html", "head", "/head", "meta", "body", "/body"};
    for (const char* known : kNames) {
        if (name == known) return true;
    }
    return false;
}

bool Opens(const std::string& name) {
    return name == "div" || name == "a" || name == "html" || name == "head" || name == "body";
}

bool StartsWith(const std::string& s, size_t at, const char* word) {
    return s.compare(at, strlen(word), word) == 0;
}

}  // namespace

namespace {

// ISO-2022-JP runs a browser reads as such: opened by ESC $ @ or ESC $ B (other designations it
// refuses, reading the bytes behind them as ASCII), ending as the converter ends them: with ESC (
// and a byte above 0x1F, or before a line end or at the text's end; escapes stepped over whole.
std::string WithRunsBlanked(std::string html) {
    const size_t n = html.size();
    for (size_t i = 0; i < n;) {
        if (html[i] != 0x1B || i + 2 >= n || html[i + 1] != '$' ||
            (html[i + 2] != '@' && html[i + 2] != 'B')) {
            ++i;
            continue;
        }
        size_t e = i + 3;
        while (e < n && html[e] != '\r' && html[e] != '\n') {
            if (html[e] == 0x1B && e + 2 < n && html[e + 1] == '(' &&
                static_cast<unsigned char>(html[e + 2]) > 0x1F) {
                // The closing ESC ( x belongs to the run and is blanked too, so "\x1B$B<b\x1B(B"
                // becomes eight 'J' bytes.
                e += 3;
                break;
            }
            // An escape is stepped over whole because its flag byte may be CR; read alone, that
            // byte would end the run early.
            e += html[e] == 0x1A && e + 3 < n && (html[e + 1] & 0x80) && (html[e + 2] & 0x80) &&
                         (html[e + 3] & 0x74) == 0x04
                     ? 4
                     : 1;
        }
        if (e > n) e = n;
        // Overwriting with 'J' keeps the length and the offsets the same while hiding any markup
        // inside the run.
        for (size_t k = i; k < e; ++k) html[k] = 'J';
        i = e;
    }
    return html;
}

}  // namespace

namespace {

bool EscapeAt(const std::string& html, size_t i) {
    return html[i] == 0x1A && i + 3 < html.size() && (html[i + 1] & 0x80) && (html[i + 2] & 0x80) &&
           (html[i + 3] & 0x74) == 0x04;
}

// Whoever reads the page turns an escape (0x1A and three bytes, or 0x1A "u" and four hexadecimal
// digits) into the character it stands for: one that stands for an ASCII character is read as
// that character, markup included. Other escapes and double-byte
// characters stay as they are, stepped over whole.
std::string WithAsciiEscapesRead(const std::string& html, const bool* leadBytes) {
    std::string read;
    read.reserve(html.size());
    for (size_t i = 0; i < html.size();) {
        const unsigned char c = static_cast<unsigned char>(html[i]);
        if (EscapeAt(html, i)) {
            // Bits 7 and 15 come from the flag's low two bits. With bytes 0xBC, 0x80 and flag 0x84
            // the unit is 0x3C, read as '<'. Flag 0x85 gives 0xBC instead, and the escape is kept
            // as it is.
            const unsigned unit = (html[i + 1] & 0x7F) | ((html[i + 3] & 1) << 7) |
                                  ((html[i + 2] & 0x7F) << 8) | ((html[i + 3] & 2) << 14);
            if (unit < 0x80) {
                read += static_cast<char>(unit);
            } else {
                read.append(html, i, 4);
            }
            i += 4;
        } else if (html[i] == 0x1A && i + 5 < html.size() && html[i + 1] == 'u' &&
                   isxdigit(static_cast<unsigned char>(html[i + 2])) &&
                   isxdigit(static_cast<unsigned char>(html[i + 3])) &&
                   isxdigit(static_cast<unsigned char>(html[i + 4])) &&
                   isxdigit(static_cast<unsigned char>(html[i + 5]))) {
            // The other escape form: 0x1A "u" and four hexadecimal digits.
            const unsigned long unit = strtoul(html.substr(i + 2, 4).c_str(), nullptr, 16);
            // Any unit from 0x80 up becomes the single byte 0x7F, which no check below treats as
            // markup.
            read += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\x7F";
            i += 6;
        } else if (leadBytes[c] && i + 1 < html.size() &&
                   static_cast<unsigned char>(html[i + 1]) >= 0x40) {
            read.append(html, i, 2);
            i += 2;
        } else {
            read += html[i++];
        }
    }
    return read;
}

}  // namespace

std::string MalformedConvertedHtml(const std::string& page, bool jisRuns, const bool* leadBytes) {
    // Read as ISO-2022-JP, a run is text whatever its bytes; the structure around it must hold.
    const std::string html =
        WithAsciiEscapesRead(jisRuns ? WithRunsBlanked(page) : page, leadBytes);
    std::vector<std::string> open;
    size_t anchorHrefAt = 0;
    std::string anchorHref;
    size_t textStart = 0;  // where the current anchor's text began
    const size_t n = html.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(html[i]);
        if (EscapeAt(html, i)) {
            i += 4;
            continue;
        }
        if (leadBytes[c] && i + 1 < n && static_cast<unsigned char>(html[i + 1]) >= 0x40) {
            i += 2;
            continue;
        }
        // Outside tags, '>' and '"' must be written as entities.
        if (c == '>') return "escaped text: raw \">\"" + At(i);
        if (c == '"') return "escaped text: raw '\"'" + At(i);
        if (c == '&') {
            static const char* const kEntities[] = {"&lt;", "&gt;", "&amp;", "&#34;", "&nbsp;"};
            bool known = false;
            for (const char* e : kEntities) known = known || StartsWith(html, i, e);
            if (!known) return "escaped text: \"&\" starts no entity" + At(i);
            // Each accepted entity ends in ';', so this find stops inside it.
            i = html.find(';', i) + 1;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        // A tag: name, then name="value" pairs, then ">".
        const size_t tagAt = i++;
        size_t nameEnd = i;
        while (nameEnd < n && html[nameEnd] != ' ' && html[nameEnd] != '>') ++nameEnd;
        const std::string name = LowerText(html.substr(i, nameEnd - i));
        if (!KnownTag(name)) return "well-formed tags: unknown tag <" + name + At(tagAt);
        i = nameEnd;
        std::string href;
        while (i < n && html[i] == ' ') {
            ++i;
            size_t eq = i;
            while (eq < n && html[eq] != '=' && html[eq] != '>' && html[eq] != ' ') ++eq;
            // Only the form name="value" with double quotes passes; a bare name or a single-quoted
            // value is reported.
            if (eq + 1 >= n || html[eq] != '=' || html[eq + 1] != '"') {
                return "quoted attributes: attribute without a quoted value" + At(i);
            }
            const size_t close = html.find('"', eq + 2);
            if (close == std::string::npos) return "quoted attributes: value never closed" + At(eq);
            const std::string value = html.substr(eq + 2, close - eq - 2);
            const size_t lt = value.find('<');
            if (lt != std::string::npos) {
                return "no markup in attributes: \"<\" in the value of " +
                       LowerText(html.substr(i, eq - i)) + At(eq + 2 + lt);
            }
            if (LowerText(html.substr(i, eq - i)) == "href") href = value;
            i = close + 1;
        }
        if (i >= n || html[i] != '>')
            return "well-formed tags: tag not closed by \">\"" + At(tagAt);
        ++i;
        if (name == "a") {
            // The check looks at the whole open stack, so an anchor is refused under any open
            // anchor, not only its direct parent.
            for (const std::string& o : open) {
                if (o == "a") return "balanced tags: anchor inside an anchor" + At(tagAt);
            }
            anchorHref = href;
            anchorHrefAt = tagAt;
            textStart = i;
        }
        if (name == "/a" && !open.empty() && open.back() == "a") {
            const std::string text = html.substr(textStart, tagAt - textStart);
            // The shown text must be the href itself or, for a mail link, the address after
            // "mailto:".
            if (text != anchorHref && "mailto:" + text != anchorHref) {
                return "anchor text equals href: href \"" + anchorHref + "\" shows \"" + text +
                       "\"" + At(anchorHrefAt);
            }
        }
        if (Opens(name)) {
            open.push_back(name);
        } else if (name[0] == '/') {
            // An end tag must close the innermost open tag: "</div>" while <a> is innermost is
            // reported as closing <a>.
            if (open.empty() || open.back() != name.substr(1)) {
                return "balanced tags: <" + name + "> closes " +
                       (open.empty() ? std::string("nothing") : "<" + open.back() + ">") +
                       At(tagAt);
            }
            open.pop_back();
        }
    }
    // This is the only message without a position.
    if (!open.empty()) return "balanced tags: <" + open.back() + "> left open";
    return "";
}

namespace {

// The character reference at value[i] ("&..."), decoded, with its length; false when there is
// none. Only the references that can hide a path character matter here.
bool DecodeReference(const std::string& value, size_t i, std::string* out, size_t* length) {
    static const struct {
        const char* name;
        const char* text;
    } kNamed[] = {{"&period;", "."}, {"&sol;", "/"},      {"&bsol;", "\\"}, {"&colon;", ":"},
                  {"&Tab;", "\t"},   {"&NewLine;", "\n"}, {"&amp;", "&"},   {"&lt;", "<"},
                  {"&gt;", ">"},     {"&quot;", "\""},    {"&apos;", "'"},  {"&percnt;", "%"},
                  {"&amp", "&"},     {"&lt", "<"},        {"&gt", ">"},     {"&quot", "\""}};
    for (const auto& e : kNamed) {
        // Each form with ';' comes before its short form, so "&amp;" consumes all five bytes.
        if (StartsWith(value, i, e.name)) {
            *out = e.text;
            *length = strlen(e.name);
            return true;
        }
    }
    if (!StartsWith(value, i, "&#")) return false;
    size_t p = i + 2;
    const bool hex = p < value.size() && (value[p] == 'x' || value[p] == 'X');
    if (hex) ++p;
    const size_t digits = p;
    unsigned long code = 0;
    while (p < value.size() && (hex ? isxdigit(static_cast<unsigned char>(value[p]))
                                    : isdigit(static_cast<unsigned char>(value[p])))) {
        // For a decimal digit, strtoul with base 16 gives the same value as base 10, so one call
        // serves both forms.
        code = code * (hex ? 16 : 10) + strtoul(value.substr(p, 1).c_str(), nullptr, 16);
        // Clamping just past 0x10FFFF stops a long digit run from overflowing and still yields a
        // non-ASCII code.
        if (code > 0x10FFFF) code = 0x10FFFF + 1;
        ++p;
    }
    // With no digits, "&#" is not a reference, and DecodedValue keeps the '&' as text.
    if (p == digits) return false;
    // The ';' is optional: "&#47" and "&#x2F;" both decode to '/', with lengths 4 and 6.
    if (p < value.size() && value[p] == ';') ++p;
    *out = code < 0x80 ? std::string(1, static_cast<char>(code)) : std::string("\x7F");
    *length = p - i;
    return true;
}

// An attribute value with its character references decoded, as the tokenizer gives it.
std::string DecodedValue(const std::string& value) {
    std::string decoded;
    for (size_t i = 0; i < value.size();) {
        std::string text;
        size_t length = 0;
        if (value[i] == '&' && DecodeReference(value, i, &text, &length)) {
            decoded += text;
            i += length;
        } else {
            decoded += value[i++];
        }
    }
    return decoded;
}

}  // namespace

std::string BrowserUrlOf(const std::string& value) {
    const std::string decoded = DecodedValue(value);
    std::string url;
    for (char c : decoded) {
        // Tab, CR and LF are removed anywhere, then bytes up to 0x20 are trimmed from both ends.
        // For example, " &sol;&sol;x\n" gives "//x".
        if (c != '\t' && c != '\r' && c != '\n') url += c;
    }
    size_t first = 0;
    size_t last = url.size();
    while (first < last && static_cast<unsigned char>(url[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(url[last - 1]) <= 0x20) --last;
    return url.substr(first, last - first);
}

std::string LeavesFolder(const std::string& url) {
    if (url.empty()) return "";
    if (url[0] == '/' || url[0] == '\\') return "begins with a separator";
    // A scheme (or a drive letter, which a browser takes for one) ends at the first ":" that
    // comes before any separator, "?" or "#".
    const size_t colon = url.find(':');
    const size_t stop = url.find_first_of("/\\?#");
    // A colon after a separator, as in "a/b:c", is part of the path and passes, while "c:x" counts
    // as a drive.
    if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) {
        return "has a scheme or drive";
    }
    int depth = 0;
    size_t start = 0;
    // Only the path part is walked, so a query or a fragment cannot climb out of the folder.
    const size_t end =
        url.find_first_of("?#") == std::string::npos ? url.size() : url.find_first_of("?#");
    while (start <= end) {
        size_t sep = url.find_first_of("/\\", start);
        if (sep == std::string::npos || sep > end) sep = end;
        const std::string segment = LowerText(url.substr(start, sep - start));
        // Segments are lowered first, so percent-encoded dots such as "%2E." count too.
        if (segment == ".." || segment == ".%2e" || segment == "%2e." || segment == "%2e%2e") {
            if (--depth < 0) return "climbs above the folder with \"" + segment + "\"";
        } else if (!segment.empty() && segment != "." && segment != "%2e" && sep != end) {
            ++depth;
        }
        start = sep + 1;
    }
    return "";
}

namespace {

// The body as the engine gets it: every character as ConvertToWide reads it, an ASCII one as
// its byte and any other as 0x80.
std::string AsTheEngineReads(const std::string& body) {
    std::string read;
    read.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        wchar_t unit = 0;
        // Each step moves on by the length DecodeBufferChar reports for one character.
        i += DecodeBufferChar(body.data() + i, body.size() - i, &unit);
        read += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return read;
}

bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<std::string> MetaHttpEquivValues(const std::string& body) {
    const std::string s = AsTheEngineReads(body);
    const size_t n = s.size();
    std::vector<std::string> values;
    // Elements whose content is text up to their own end tag.
    static const char* const kRawText[] = {"script", "style",  "title",   "textarea",
                                           "xmp",    "iframe", "noembed", "noframes"};
    for (size_t i = 0; i < n;) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (StartsWith(s, i, "<!--")) {
            // "<!-->" and "<!--->" end at once; "--!>" ends a comment as "-->" does.
            size_t end = s.find("-->", i + 4);
            const size_t bang = s.find("--!>", i + 4);
            // For "<!-->", end = i + 2 sets i to just past its '>', that is i + 5.
            if (StartsWith(s, i, "<!-->")) end = i + 2;
            if (StartsWith(s, i, "<!--->")) end = i + 3;
            // A "--!>" before any "-->" ends the comment there. With neither present, the rest is
            // comment and the scan stops.
            if (bang < end) {
                i = bang + 4;
                continue;
            }
            if (end == std::string::npos) break;
            i = end + 3;
            continue;
        }
        // "<!", "<?" and a "</" not followed by a letter open a bogus comment that runs to the
        // next '>'.
        if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?' ||
                          (s[i + 1] == '/' && i + 2 < n && !IsLetter(s[i + 2])))) {
            const size_t end = s.find('>', i + 1);  // a bogus comment or declaration
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        const bool endTag = i + 1 < n && s[i + 1] == '/';
        size_t p = i + (endTag ? 2 : 1);
        // A '<' followed by anything but a letter is text.
        if (p >= n || !IsLetter(s[p])) {
            ++i;
            continue;
        }
        const size_t nameStart = p;
        while (p < n && !IsTagSpace(s[p]) && s[p] != '/' && s[p] != '>') ++p;
        const std::string name = LowerText(s.substr(nameStart, p - nameStart));
        std::string httpEquiv;
        bool haveHttpEquiv = false;
        bool ended = false;
        for (;;) {
            while (p < n && (IsTagSpace(s[p]) || s[p] == '/')) ++p;
            if (p >= n) break;
            if (s[p] == '>') {
                ended = true;
                ++p;
                break;
            }
            const size_t attrStart = p;
            ++p;  // a first "=" belongs to the name
            while (p < n && !IsTagSpace(s[p]) && s[p] != '/' && s[p] != '>' && s[p] != '=') ++p;
            const std::string attr = LowerText(s.substr(attrStart, p - attrStart));
            while (p < n && IsTagSpace(s[p])) ++p;
            std::string value;
            // Without '=', the attribute's value is empty.
            if (p < n && s[p] == '=') {
                ++p;
                while (p < n && IsTagSpace(s[p])) ++p;
                if (p < n && (s[p] == '"' || s[p] == '\'')) {
                    const size_t close = s.find(s[p], p + 1);
                    // An unclosed quote runs to the end of the text, so the tag never ends and the
                    // check after this loop stops the scan.
                    if (close == std::string::npos) {
                        p = n;
                        break;
                    }
                    value = s.substr(p + 1, close - p - 1);
                    p = close + 1;
                } else {
                    const size_t valueStart = p;
                    while (p < n && !IsTagSpace(s[p]) && s[p] != '>') ++p;
                    value = s.substr(valueStart, p - valueStart);
                }
            }
            if (attr == "http-equiv" && !haveHttpEquiv) {  // the first one counts
                haveHttpEquiv = true;
                httpEquiv = DecodedValue(value);
            }
        }
        if (!ended) break;  // a tag cut by the end is dropped, and nothing follows it
        i = p;
        // End tags are parsed only so the scan can step over them.
        if (endTag) continue;
        if (name == "meta" && haveHttpEquiv) values.push_back(httpEquiv);
        // After <plaintext> everything is text, so no later meta tag counts.
        if (name == "plaintext") break;
        for (const char* raw : kRawText) {
            if (name != raw) continue;
            // Up to "</name" followed by a blank, "/" or ">", in any case.
            const std::string lower = LowerText(s.substr(i));
            size_t at = 0;
            for (;; ++at) {
                at = lower.find("</" + name, at);
                if (at == std::string::npos) break;
                const size_t behind = at + 2 + name.size();
                // A "</name" at the very end of the text is not accepted, so the search goes on,
                // finds nothing, and the rest becomes text.
                if (behind < lower.size() &&
                    (IsTagSpace(lower[behind]) || lower[behind] == '/' || lower[behind] == '>'))
                    break;
            }
            // i stops at the end tag itself, so the next pass parses it; when there is none, the
            // rest of the text is skipped.
            i = at == std::string::npos ? n : i + at;
        }
    }
    return values;
}
