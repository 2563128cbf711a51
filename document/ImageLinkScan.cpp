#include "document/ImageLinkScan.h"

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

LocalLink ClassifyLink(const char* value, int length) {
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
