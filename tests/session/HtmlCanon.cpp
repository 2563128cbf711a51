/*
 * Turns HTML into a list of comparable tokens and pulls out local picture links. Walk scans the
 * string once. It emits text, comment and doctype tokens itself and hands each parsed tag to a
 * callback. CanonicalTokens and LocalPictureLinks differ only in that callback and in whether a
 * token vector is passed. Tag and attribute names are lower-cased, and attribute values and text
 * go through DecodeEntities, while text also goes through Collapse. The content of raw-text
 * elements is taken whole up to their closing tag, so a '<' inside a style or script never starts
 * a tag.
 */
#include "HtmlCanon.h"

#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <utility>

namespace session_tests {

namespace {

// These are the only blanks; U+00A0 from &nbsp; counts as text, so a no-break space stays distinct
// from a plain space after collapsing.
bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f';
}

// towlower works on each UTF-16 unit on its own, in the current C locale.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Supplementary code points become a surrogate pair, e.g. 0x1F600 minus 0x10000 is 0xF600, giving
// 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00; smaller values are appended as one unit.
void AppendCodePoint(std::wstring& out, unsigned long cp) {
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

// An '&' stays literal when no ';' follows within 12 characters, when the name is unknown, or when
// a numeric reference yields 0; scanning then resumes at the next character, so "&amp;lt;" decodes
// only once, to "&lt;".
std::wstring DecodeEntities(const std::wstring& text) {
    static const std::pair<const wchar_t*, wchar_t> kNamed[] = {
        {L"lt", L'<'},      {L"gt", L'>'},       {L"amp", L'&'},     {L"quot", L'"'},
        {L"apos", L'\''},   {L"nbsp", 0x00A0},   {L"copy", 0x00A9},  {L"reg", 0x00AE},
        {L"trade", 0x2122}, {L"hellip", 0x2026}, {L"mdash", 0x2014}, {L"yen", 0x00A5}};
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(L';', i);
        // semi - i > 12 allows at most 11 characters between '&' and ';', enough for the longest
        // named entry and for hex references such as "#x1F600".
        if (semi == std::wstring::npos || semi - i > 12) {
            out += text[i];
            continue;
        }
        const std::wstring name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (!name.empty() && name[0] == L'#') {
            const bool hex = name.size() > 1 && (name[1] == L'x' || name[1] == L'X');
            // wcstoul stops at the first non-digit, so "&#65z;" still yields 'A', while "&#x;"
            // yields 0 and is kept literally.
            const unsigned long cp = wcstoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (cp > 0) {
                AppendCodePoint(out, cp);
                done = true;
            }
        } else {
            for (const auto& [entity, unit] : kNamed) {
                if (name == entity) {
                    out += unit;
                    done = true;
                    break;
                }
            }
        }
        if (done) {
            // Setting i to the ';' lets the loop's ++i continue just past the reference.
            i = semi;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Leading and trailing blanks vanish, and each inner run becomes one space, e.g. "  a \n b  "
// gives "a b": a space is written only before the next non-blank, and only once out is non-empty.
std::wstring Collapse(const std::wstring& text) {
    std::wstring out;
    bool blank = false;
    for (wchar_t c : text) {
        if (IsSpace(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += L' ';
        blank = false;
        out += c;
    }
    return out;
}

// One parsed tag: lower-case name, attributes in source order with decoded values, and whether it
// was an end tag.
struct Tag {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    bool end = false;
};

// Parses the tag starting at html[at] == '<'; returns the position after its '>'.
size_t ParseTag(const std::wstring& html, size_t at, Tag* tag) {
    // A '/' right after '<' marks an end tag; later slashes, including a self-closing one, are
    // skipped like blanks.
    size_t i = at + 1;
    if (i < html.size() && html[i] == L'/') {
        tag->end = true;
        ++i;
    }
    const size_t nameStart = i;
    while (i < html.size() && !IsSpace(html[i]) && html[i] != L'>' && html[i] != L'/') ++i;
    tag->name = Lower(html.substr(nameStart, i - nameStart));
    for (;;) {
        while (i < html.size() && (IsSpace(html[i]) || html[i] == L'/')) ++i;
        // Input that ends inside the tag returns the string's size, and the tag keeps whatever was
        // read.
        if (i >= html.size()) return i;
        if (html[i] == L'>') return i + 1;
        const size_t attrStart = i;
        while (i < html.size() && !IsSpace(html[i]) && html[i] != L'>' && html[i] != L'=' &&
               html[i] != L'/')
            ++i;
        std::wstring name = Lower(html.substr(attrStart, i - attrStart));
        while (i < html.size() && IsSpace(html[i])) ++i;
        std::wstring value;
        // An attribute with no '=' keeps an empty value, so "checked" and checked="" give the same
        // token.
        if (i < html.size() && html[i] == L'=') {
            ++i;
            while (i < html.size() && IsSpace(html[i])) ++i;
            if (i < html.size() && (html[i] == L'"' || html[i] == L'\'')) {
                const wchar_t quote = html[i++];
                const size_t valueStart = i;
                while (i < html.size() && html[i] != quote) ++i;
                value = html.substr(valueStart, i - valueStart);
                // An unclosed quote runs the value to the end of the input.
                if (i < html.size()) ++i;
            } else {
                const size_t valueStart = i;
                while (i < html.size() && !IsSpace(html[i]) && html[i] != L'>') ++i;
                value = html.substr(valueStart, i - valueStart);
            }
        }
        // An attribute with no name, as from a stray "=x", is read past and dropped.
        if (!name.empty()) tag->attributes.emplace_back(name, DecodeEntities(value));
    }
}

bool IsRawTextElement(const std::wstring& name) {
    return name == L"style" || name == L"script" || name == L"title" || name == L"textarea" ||
           name == L"xmp";
}

// The check is a case-insensitive prefix match, so relative and absolute paths, and file: links,
// count as local.
bool IsRemoteOrInline(const std::wstring& value) {
    const std::wstring lower = Lower(value);
    for (const wchar_t* scheme : {L"http:", L"https:", L"ftp:", L"data:", L"cid:"})
        if (lower.rfind(scheme, 0) == 0) return true;
    return false;
}

void AddText(std::vector<std::wstring>& tokens, const std::wstring& raw, bool decode) {
    // Text that collapses to nothing, such as blanks between tags, yields no token.
    const std::wstring text = Collapse(decode ? DecodeEntities(raw) : raw);
    if (!text.empty()) tokens.push_back(L"#text:" + text);
}

template <typename OnTag>
void Walk(const std::wstring& html, std::vector<std::wstring>* tokens, OnTag onTag) {
    size_t i = 0;
    size_t textStart = 0;
    // Text between markup is decoded and collapsed; textStart is moved past each piece of markup.
    auto flushText = [&](size_t end) {
        if (tokens && end > textStart)
            AddText(*tokens, html.substr(textStart, end - textStart), true);
    };
    while (i < html.size()) {
        if (html[i] != L'<') {
            ++i;
            continue;
        }
        flushText(i);
        if (html.compare(i, 4, L"<!--") == 0) {
            size_t end = html.find(L"-->", i + 4);
            const size_t stop = end == std::wstring::npos ? html.size() : end;
            const std::wstring body = Collapse(html.substr(i + 4, stop - i - 4));
            // Comments whose collapsed body starts with "[if" or "[endif" are conditional markers
            // and are left out; an unclosed comment swallows the rest of the input.
            if (tokens && body.rfind(L"[if", 0) != 0 && body.rfind(L"[endif", 0) != 0)
                tokens->push_back(L"#comment:" + body);
            i = end == std::wstring::npos ? html.size() : end + 3;
        } else if (i + 1 < html.size() && html[i + 1] == L'!') {
            // The document type declaration (it decides how the recipient's program renders
            // the mail: it counts, in any letter case and spacing) and the markers of
            // downlevel-revealed conditional comments (which do not).
            const size_t end = html.find(L'>', i);
            const size_t stop = end == std::wstring::npos ? html.size() : end;
            // For example "<!DOCTYPE  HTML>" gives "doctype html", and substr(7) keeps its leading
            // space, so the token is "#doctype: html".
            const std::wstring declaration = Lower(Collapse(html.substr(i + 2, stop - i - 2)));
            if (tokens && declaration.rfind(L"doctype", 0) == 0)
                tokens->push_back(L"#doctype:" + declaration.substr(7));
            i = end == std::wstring::npos ? html.size() : end + 1;
        } else {
            Tag tag;
            i = ParseTag(html, i, &tag);
            onTag(tag);
            // The body of a raw-text element is searched case-insensitively for "</name", and only
            // title is entity-decoded; i stops at that end tag, so it is parsed next as an
            // ordinary end tag.
            if (!tag.end && IsRawTextElement(tag.name)) {
                const std::wstring closing = L"</" + tag.name;
                size_t end = i;
                while (end < html.size() && Lower(html.substr(end, closing.size())) != closing)
                    ++end;
                if (tokens) AddText(*tokens, html.substr(i, end - i), tag.name == L"title");
                i = end;
            }
        }
        textStart = i;
    }
    flushText(html.size());
}

}  // namespace

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::vector<std::wstring> CanonicalTokens(const std::wstring& html) {
    std::vector<std::wstring> tokens;
    // End tags are dropped, contenteditable is removed, and attribute-less html/head/body/tbody
    // count as implied. Attributes are sorted by name then value, so <P id='b' Class=a> becomes
    // "<p class=a id=b>".
    Walk(html, &tokens, [&](Tag& tag) {
        if (tag.end) return;
        tag.attributes.erase(
            std::remove_if(tag.attributes.begin(), tag.attributes.end(),
                           [](const auto& a) { return a.first == L"contenteditable"; }),
            tag.attributes.end());
        const bool implied = tag.name == L"html" || tag.name == L"head" || tag.name == L"body" ||
                             tag.name == L"tbody";
        if (implied && tag.attributes.empty()) return;
        std::sort(tag.attributes.begin(), tag.attributes.end());
        std::wstring token = L"<" + tag.name;
        for (const auto& [name, value] : tag.attributes) token += L" " + name + L"=" + value;
        tokens.push_back(token + L">");
    });
    return tokens;
}

std::vector<std::wstring> LocalPictureLinks(const std::wstring& html) {
    std::vector<std::wstring> links;
    // Only img start tags are looked at; one tag with several src attributes adds each local one.
    Walk(html, nullptr, [&](const Tag& tag) {
        if (tag.end || tag.name != L"img") return;
        for (const auto& [name, value] : tag.attributes)
            if (name == L"src" && !IsRemoteOrInline(value)) links.push_back(value);
    });
    return links;
}

std::wstring JoinLines(const std::vector<std::wstring>& tokens) {
    std::wstring out;
    // Every token, the last included, ends with a newline.
    for (const std::wstring& token : tokens) out += token + L"\n";
    return out;
}

}  // namespace session_tests
