#include "document/ImageLinkScan.h"

#include <string.h>

#include <algorithm>

#include "document/ImageLinks.h"
#include "document/TextScan.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Offset behind the tag name (its blank included) when a picture tag starts at lt, else -1.
int PictureTagNameEnd(const char* html, int length, int lt, const ImageLinkRules& rules) {
    const char* p = html + lt;
    const int avail = length - lt;
    if (StartsWithWord(p, avail, "<img ", 5)) return lt + 5;
    if (rules.vmlTags) {
        if (StartsWithWord(p, avail, "<v:imagedata ", 13)) return lt + 13;
        if (StartsWithWord(p, avail, "<v:image ", 9)) return lt + 9;
    }
    return -1;
}

// Whether the "=" at eq closes an attribute name "src" that has a blank or control byte before
// it; blanks between the name and the "=" are allowed. Never looks before the tag's "<".
bool IsSrcEquals(const char* html, int tagStart, int eq) {
    int k = eq;
    while (k > tagStart && static_cast<unsigned char>(html[k - 1]) < 0x21) --k;
    if (k - 4 < tagStart) return false;
    return StartsWithWord(html + k - 3, 3, "src", 3) &&
           static_cast<unsigned char>(html[k - 4]) < 0x21;
}

bool IsDrivePrefix(const char* p, int length) {
    return length >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && IsSeparator(p[2]);
}

// The kind of one spelling of a path (escapes decoded or not).
LinkKind JudgePath(const char* p, int length) {
    if (length == 0) return LinkKind::kEmpty;
    if (IsSeparator(p[0])) return LinkKind::kOutside;  // UNC, device or root-relative
    LinkKind kind = LinkKind::kRelative;
    int i = 0;
    if (length >= 2 && IsAsciiLetter(p[0]) && p[1] == ':') {
        if (!IsDrivePrefix(p, length)) return LinkKind::kOutside;  // "C:name" is drive-relative
        kind = LinkKind::kAbsolute;
        i = 3;
    }
    // Each folder part: one made of dots and blanks alone with two dots or more climbs out
    // (Windows drops trailing dots and blanks, so ". ." and "..." count as well).
    int dots = 0;
    bool onlyDots = true;
    for (; i <= length;) {
        if (i == length || IsSeparator(p[i])) {
            if (onlyDots && dots >= 2) return LinkKind::kOutside;
            dots = 0;
            onlyDots = true;
            ++i;
            continue;
        }
        const int n = CharBytes(p + i, length - i);
        if (n == 1 && p[i] == ':') return LinkKind::kOutside;
        if (n == 1 && p[i] == '.') {
            ++dots;
        } else if (!(n == 1 && p[i] == ' ')) {
            onlyDots = false;
        }
        i += n;
    }
    return kind;
}

// The first ">" at or after from.
int FindTagEnd(const char* html, int length, int from, TagEndMemo* memo) {
    if (memo->from >= 0 && from >= memo->from && (memo->at < 0 || from <= memo->at)) {
        return memo->at;
    }
    memo->from = from;
    memo->at = FindChar(html, length, from, '>');
    return memo->at;
}

}  // namespace

bool FindImageLink(const char* html, int length, int from, const ImageLinkRules& rules,
                   ImageLink* link, TagEndMemo* memo) {
    int i = from < 0 ? 0 : from;
    while (i < length) {
        const int lt = FindChar(html, length, i, '<');
        if (lt < 0) return false;
        const int nameEnd = PictureTagNameEnd(html, length, lt, rules);
        if (nameEnd < 0) {
            i = lt + 1;
            continue;
        }
        const int gt = FindTagEnd(html, length, nameEnd, memo);
        const int limit = gt < 0 ? length : gt;
        for (int j = nameEnd; j < limit; j += CharBytes(html + j, limit - j)) {
            if (html[j] != '=' || !IsSrcEquals(html, lt, j)) continue;
            int q = j + 1;
            if (rules.blanksAfterEquals) {
                while (q < limit && (html[q] == ' ' || html[q] == '\t')) ++q;
            }
            const char quote = q < limit ? html[q] : 0;
            if (quote == '"' || (rules.singleQuotes && quote == '\'')) {
                int end = q + 1;
                while (end < length) {
                    const char c = html[end];
                    if (c == '"') break;
                    if (!rules.doubleQuoteEndsOnly && (c == '\'' || c == '>')) break;
                    end += CharBytes(html + end, length - end);
                }
                link->tagStart = lt;
                link->tagEnd = gt < 0 ? length : gt + 1;
                link->valueStart = q + 1;
                link->valueEnd = end;
                return true;
            }
            break;  // the first src decides for the whole tag
        }
        i = gt < 0 ? length : gt + 1;
    }
    return false;
}

LinkKind ClassifyPath(const char* path, int length) {
    if (length <= 0) return LinkKind::kEmpty;
    const LinkKind raw = JudgePath(path, length);
    std::string decoded;
    if (DecodePercentEscapes(path, length, &decoded) == 0) return raw;
    const LinkKind plain = JudgePath(decoded.data(), static_cast<int>(decoded.size()));
    return raw == plain ? raw : LinkKind::kOutside;
}

namespace {

LocalLink ClassifyValue(const char* value, int length) {
    LocalLink result;
    if (length <= 0) return result;
    // A scheme is a letter, then letters, digits, "+", "-" or "."; one letter alone is a drive.
    int j = 0;
    if (IsAsciiLetter(value[0])) {
        j = 1;
        while (j < length && (IsAsciiLetter(value[j]) || (value[j] >= '0' && value[j] <= '9') ||
                              value[j] == '+' || value[j] == '-' || value[j] == '.')) {
            ++j;
        }
    }
    if (j >= 2 && j < length && value[j] == ':') {
        if (!(j == 4 && StartsWithWord(value, length, "file", 4))) {
            result.kind = LinkKind::kRemote;
            return result;
        }
        // A file: URL names a local file only with a drive path; anything else is a host.
        const char* rest = value + 5;
        const int restLength = length - 5;
        int start = -1;
        if (StartsWithWord(rest, restLength, "///", 3) && IsDrivePrefix(rest + 3, restLength - 3)) {
            start = 8;
        } else if (StartsWithWord(rest, restLength, "//localhost/", 12) &&
                   IsDrivePrefix(rest + 12, restLength - 12)) {
            start = 17;
        } else if (StartsWithWord(rest, restLength, "//", 2) &&
                   IsDrivePrefix(rest + 2, restLength - 2)) {
            start = 7;
        }
        result.kind = LinkKind::kOutside;
        if (start >= 0 && ClassifyPath(value + start, length - start) == LinkKind::kAbsolute) {
            result.kind = LinkKind::kAbsolute;
            result.pathStart = start;
        }
        return result;
    }
    result.kind = ClassifyPath(value, length);
    return result;
}

// The named character references that stand for ASCII characters: only these can change where
// a link points (separators, dots, colons, blanks, percent signs); the others stand for
// characters that no path rule looks at.
struct NamedReference {
    const char* name;
    char ascii;
};
constexpr NamedReference kAsciiReferences[] = {
    {"Tab", '\t'},     {"NewLine", '\n'}, {"excl", '!'},   {"quot", '"'},   {"QUOT", '"'},
    {"num", '#'},      {"dollar", '$'},   {"percnt", '%'}, {"amp", '&'},    {"AMP", '&'},
    {"apos", '\''},    {"lpar", '('},     {"rpar", ')'},   {"ast", '*'},    {"midast", '*'},
    {"plus", '+'},     {"comma", ','},    {"period", '.'}, {"sol", '/'},    {"colon", ':'},
    {"semi", ';'},     {"lt", '<'},       {"LT", '<'},     {"equals", '='}, {"gt", '>'},
    {"GT", '>'},       {"quest", '?'},    {"commat", '@'}, {"lsqb", '['},   {"lbrack", '['},
    {"bsol", '\\'},    {"rsqb", ']'},     {"rbrack", ']'}, {"Hat", '^'},    {"lowbar", '_'},
    {"UnderBar", '_'}, {"grave", '`'},    {"lcub", '{'},   {"lbrace", '{'}, {"verbar", '|'},
    {"vert", '|'},     {"rcub", '}'},     {"rbrace", '}'},
};

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// The character reference at i ("&#46;", "&#x2E", "&period;"): its ASCII character in *ascii
// (0 when it stands for another character) and its length, or 0 when none stands there.
int CharacterReferenceAt(const char* s, int n, int i, char* ascii) {
    *ascii = 0;
    if (i + 1 >= n) return 0;
    int j = i + 1;
    if (s[j] == '#') {
        ++j;
        const bool hex = j < n && (s[j] == 'x' || s[j] == 'X');
        if (hex) ++j;
        const int digitsStart = j;
        unsigned long value = 0;
        while (j < n && (hex ? HexDigitValue(s[j]) >= 0 : IsAsciiDigit(s[j]))) {
            const int digit = hex ? HexDigitValue(s[j]) : s[j] - '0';
            if (value < 0x110000) value = value * (hex ? 16 : 10) + digit;
            ++j;
        }
        if (j == digitsStart) return 0;
        if (j < n && s[j] == ';') ++j;  // the browser takes the reference without it too
        if (value > 0 && value < 0x80) *ascii = static_cast<char>(value);
        return j - i;
    }
    while (j < n && IsAsciiAlnum(s[j])) ++j;
    const int nameLength = j - i - 1;
    if (nameLength == 0) return 0;
    const bool semicolon = j < n && s[j] == ';';
    for (const NamedReference& ref : kAsciiReferences) {
        const int refLength = static_cast<int>(strlen(ref.name));
        if (refLength != nameLength || memcmp(s + i + 1, ref.name, refLength) != 0) continue;
        // In an attribute a reference without its ";" is read only by its legacy names, and
        // only when no letter, digit or "=" follows; none of those names matters here.
        if (!semicolon) return 0;
        *ascii = ref.ascii;
        return nameLength + 2;
    }
    return 0;
}

}  // namespace

std::string ValueAsBrowserReads(const char* value, int length) {
    std::string out;
    out.reserve(length > 0 ? length : 0);
    for (int i = 0; i < length;) {
        char ascii = 0;
        const int reference = value[i] == '&' ? CharacterReferenceAt(value, length, i, &ascii) : 0;
        if (reference > 0 && ascii != 0) {
            out += ascii;
            i += reference;
            continue;
        }
        const int n = CharBytes(value + i, length - i);
        out.append(value + i, n);
        i += n;
    }
    // The address parser drops tabs and line ends wherever they stand, then leading and
    // trailing blanks and control characters.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
              out.end());
    size_t first = 0;
    while (first < out.size() && static_cast<unsigned char>(out[first]) <= 0x20) ++first;
    size_t last = out.size();
    while (last > first && static_cast<unsigned char>(out[last - 1]) <= 0x20) --last;
    return out.substr(first, last - first);
}

LocalLink ClassifyLink(const char* value, int length) {
    const LocalLink raw = ClassifyValue(value, length);
    // The value is judged as written and as the browser reads it; a link whose kind differs
    // between the two could lead elsewhere than the scan thinks, and is left alone.
    const std::string read = ValueAsBrowserReads(value, length);
    if (read.size() == static_cast<size_t>(length > 0 ? length : 0) &&
        memcmp(read.data(), value, read.size()) == 0) {
        return raw;
    }
    const LocalLink seen = ClassifyValue(read.data(), static_cast<int>(read.size()));
    if (seen.kind == raw.kind) return raw;
    LocalLink outside;
    outside.kind = LinkKind::kOutside;
    return outside;
}

std::string NormalizeSeparators(const char* path, int length) {
    std::string out;
    out.reserve(length > 0 ? length : 0);
    for (int i = 0; i < length;) {
        const int n = CharBytes(path + i, length - i);
        if (n == 1 && path[i] == '\\' && i + 1 < length && path[i + 1] == '\\') {
            out += '\\';
            i += 2;
        } else if (n == 1 && path[i] == '/') {
            out += '\\';
            ++i;
        } else {
            out.append(path + i, n);
            i += n;
        }
    }
    return out;
}

int FolderPartLength(const char* path, int length) {
    int part = 0;
    for (int i = 0; i < length;) {
        const int n = CharBytes(path + i, length - i);
        if (n == 1 && IsSeparator(path[i])) part = i + 1;
        i += n;
    }
    return part;
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty()) return false;
    bool onlyDots = true;
    const int length = static_cast<int>(name.size());
    for (int i = 0; i < length;) {
        const int n = CharBytes(name.data() + i, length - i);
        if (n == 1) {
            const char c = name[i];
            if (static_cast<unsigned char>(c) < 0x20 || IsSeparator(c) || c == ':' || c == '"' ||
                c == '<' || c == '>' || c == '|' || c == '*' || c == '?') {
                return false;
            }
            if (c != '.' && c != ' ') onlyDots = false;
        } else {
            onlyDots = false;
        }
        i += n;
    }
    return !onlyDots;
}

bool PathIsInFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    const int length = static_cast<int>(path.size());
    if (ClassifyPath(path.data(), length) != LinkKind::kAbsolute) return false;
    if (StartsWithPath(path, folder)) return true;
    std::string decoded;
    return DecodePercentEscapes(path.data(), length, &decoded) > 0 &&
           StartsWithPath(decoded, folder);
}

bool FitsInAttribute(const std::string& value, char quote) {
    for (char c : value) {
        if (c == 0 || c == '"' || c == '<' || c == '>' || c == quote) return false;
    }
    return true;
}
