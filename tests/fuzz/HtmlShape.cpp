#include "HtmlShape.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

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
                e += 3;
                break;
            }
            e += html[e] == 0x1A && e + 3 < n && (html[e + 1] & 0x80) && (html[e + 2] & 0x80) &&
                         (html[e + 3] & 0x74) == 0x04
                     ? 4
                     : 1;
        }
        if (e > n) e = n;
        for (size_t k = i; k < e; ++k) html[k] = 'J';
        i = e;
    }
    return html;
}

}  // namespace

std::string MalformedConvertedHtml(const std::string& page, bool jisRuns, const bool* leadBytes) {
    // Read as ISO-2022-JP, a run is text whatever its bytes; the structure around it must hold.
    const std::string html = jisRuns ? WithRunsBlanked(page) : page;
    std::vector<std::string> open;
    size_t anchorHrefAt = 0;
    std::string anchorHref;
    size_t textStart = 0;  // where the current anchor's text began
    const size_t n = html.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(html[i]);
        if (c == 0x1A && i + 3 < n && (html[i + 1] & 0x80) && (html[i + 2] & 0x80) &&
            (html[i + 3] & 0x74) == 0x04) {
            i += 4;
            continue;
        }
        if (leadBytes[c] && i + 1 < n && static_cast<unsigned char>(html[i + 1]) >= 0x40) {
            i += 2;
            continue;
        }
        if (c == '>') return "escaped text: raw \">\"" + At(i);
        if (c == '"') return "escaped text: raw '\"'" + At(i);
        if (c == '&') {
            static const char* const kEntities[] = {"&lt;", "&gt;", "&amp;", "&#34;", "&nbsp;"};
            bool known = false;
            for (const char* e : kEntities) known = known || StartsWith(html, i, e);
            if (!known) return "escaped text: \"&\" starts no entity" + At(i);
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
            for (const std::string& o : open) {
                if (o == "a") return "balanced tags: anchor inside an anchor" + At(tagAt);
            }
            anchorHref = href;
            anchorHrefAt = tagAt;
            textStart = i;
        }
        if (name == "/a" && !open.empty() && open.back() == "a") {
            const std::string text = html.substr(textStart, tagAt - textStart);
            if (text != anchorHref && "mailto:" + text != anchorHref) {
                return "anchor text equals href: href \"" + anchorHref + "\" shows \"" + text +
                       "\"" + At(anchorHrefAt);
            }
        }
        if (Opens(name)) {
            open.push_back(name);
        } else if (name[0] == '/') {
            if (open.empty() || open.back() != name.substr(1)) {
                return "balanced tags: <" + name + "> closes " +
                       (open.empty() ? std::string("nothing") : "<" + open.back() + ">") +
                       At(tagAt);
            }
            open.pop_back();
        }
    }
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
        code = code * (hex ? 16 : 10) + strtoul(value.substr(p, 1).c_str(), nullptr, 16);
        if (code > 0x10FFFF) code = 0x10FFFF + 1;
        ++p;
    }
    if (p == digits) return false;
    if (p < value.size() && value[p] == ';') ++p;
    *out = code < 0x80 ? std::string(1, static_cast<char>(code)) : std::string("\x7F");
    *length = p - i;
    return true;
}

}  // namespace

std::string BrowserUrlOf(const std::string& value) {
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
    std::string url;
    for (char c : decoded) {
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
    if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) {
        return "has a scheme or drive";
    }
    int depth = 0;
    size_t start = 0;
    const size_t end =
        url.find_first_of("?#") == std::string::npos ? url.size() : url.find_first_of("?#");
    while (start <= end) {
        size_t sep = url.find_first_of("/\\", start);
        if (sep == std::string::npos || sep > end) sep = end;
        const std::string segment = LowerText(url.substr(start, sep - start));
        if (segment == ".." || segment == ".%2e" || segment == "%2e." || segment == "%2e%2e") {
            if (--depth < 0) return "climbs above the folder with \"" + segment + "\"";
        } else if (!segment.empty() && segment != "." && segment != "%2e" && sep != end) {
            ++depth;
        }
        start = sep + 1;
    }
    return "";
}
