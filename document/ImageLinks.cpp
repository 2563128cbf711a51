#include "document/ImageLinks.h"

#include <windows.h>

#include <string.h>

#include <utility>
#include <vector>

#include "document/ImageLinkScan.h"
#include "document/TextScan.h"
#include "text/ExtSjis.h"
#include "text/HeaderScan.h"
#include "text/WideText.h"

namespace {

constexpr char kAttachName[] = "X-Attach:";
constexpr int kAttachNameLength = 9;
// A Windows path: the attach folder must fit MAX_PATH with its terminating zero.
constexpr size_t kMaxFolderBytes = 259;

// The first line of a header value: up to CR, LF or the end, escapes taken whole (an escape's
// last byte may equal a CR). Reading stops once limit bytes were taken.
std::string HeaderValueLine(const char* value, size_t limit) {
    const char* p = value;
    while (*p && *p != '\r' && *p != '\n' && static_cast<size_t>(p - value) < limit) {
        p += IsTextEscape(p) ? kEscapeLength : 1;
    }
    return std::string(value, p);
}

bool FileExistsOnDisk(const std::string& path) {
    WIDETEXT wide(path.c_str());
    const DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The value with every "%23" made "#".
std::string UnescapeHashes(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    const int length = static_cast<int>(value.size());
    for (int i = 0; i < length;) {
        if (value.compare(i, 3, "%23") == 0) {
            out += '#';
            i += 3;
            continue;
        }
        const int n = CharBytes(value.data() + i, length - i);
        out.append(value, i, n);
        i += n;
    }
    return out;
}

// The value a link gets, or the value itself when it stays.
std::string RewrittenValue(const std::string& value, const std::string& folder,
                           LinkDirection direction, bool keepFolders) {
    const int length = static_cast<int>(value.size());
    const std::string name =
        keepFolders ? value : value.substr(FolderPartLength(value.data(), length));
    if (direction == LinkDirection::kLoad) return folder + UnescapeHashes(name);
    std::string decoded;
    if (DecodePercentEscapes(name.data(), static_cast<int>(name.size()), &decoded) == 0)
        return name;
    const std::string decodedName =
        decoded.substr(FolderPartLength(decoded.data(), static_cast<int>(decoded.size())));
    if (IsPlainFileName(decodedName) && FileExistsOnDisk(folder + decodedName)) return decoded;
    return name;
}

// The entries of a list of zero-terminated paths.
std::vector<std::string> ListEntries(const char* list, int count) {
    std::vector<std::string> entries;
    const char* p = list;
    for (int i = 0; p && i < count; ++i) {
        const size_t n = strlen(p);
        entries.emplace_back(p, n);
        p += n + 1;
    }
    return entries;
}

// The part of path after its third backslash from the end, or -1 when it has fewer.
int TailOfThreeParts(const std::string& path) {
    int backslashes[3] = {-1, -1, -1};  // the last three, newest first
    const int length = static_cast<int>(path.size());
    for (int i = 0; i < length;) {
        const int n = CharBytes(path.data() + i, length - i);
        if (n == 1 && path[i] == '\\') {
            backslashes[2] = backslashes[1];
            backslashes[1] = backslashes[0];
            backslashes[0] = i;
        }
        i += n;
    }
    return backslashes[2] < 0 ? -1 : backslashes[2] + 1;
}

}  // namespace

std::string GetAttachFolder(const char* header, const char* baseFolder, const char* mailFolder,
                            int valueLimit) {
    if (!header || valueLimit <= 0) return std::string();
    const char* found = FindHeaderField(header, kAttachName, kAttachNameLength);
    if (!found) return std::string();
    const std::string value = HeaderValueLine(found, static_cast<size_t>(valueLimit));
    if (value.size() >= static_cast<size_t>(valueLimit)) return std::string();
    // The value is a path relative to the mail's directory; one that climbs out of it, names
    // a drive, a root or a server, is no attach folder of this mail.
    const int folderLength = FolderPartLength(value.data(), static_cast<int>(value.size()));
    const char* last = FindLastBackslash(value.c_str());
    if (!last || folderLength != last - value.c_str() + 1) return std::string();
    const std::string folderPart = value.substr(0, folderLength);
    if (ClassifyPath(folderPart.data(), folderLength) != LinkKind::kRelative) return std::string();
    if (!FitsInAttribute(folderPart, '"')) return std::string();
    std::string folder = baseFolder ? baseFolder : "";
    folder += mailFolder ? mailFolder : "";
    folder += '\\';
    folder += folderPart;
    if (folder.size() > kMaxFolderBytes) return std::string();
    return folder;
}

int DecodePercentEscapes(const char* text, int length, std::string* decoded) {
    std::string out;
    int count = 0;
    for (int i = 0; i < length;) {
        if (text[i] == '%' && i + 2 < length && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            const int value = HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]);
            if (value >= 32) {
                out += static_cast<char>(value);
                ++count;
                i += 3;
                continue;
            }
        }
        const int n = CharBytes(text + i, length - i);
        out.append(text + i, n);
        i += n;
    }
    if (decoded) *decoded = std::move(out);
    return count;
}

int LocalizeImageLinks(CAddBuffer& html, int start, const char* attachFolder,
                       LinkDirection direction, bool keepFolders) {
    const std::string folder = attachFolder ? attachFolder : "";
    const char* s = html.Data();
    const int n = html.Length();
    ImageLinkRules rules;
    TagEndMemo memo;
    // The rewritten text is put together in one pass, so that a body with many links is not
    // moved once per link.
    CAddBuffer out;
    int copied = 0;
    int seen = 0;
    int from = start < 0 ? 0 : start;
    ImageLink link;
    while (FindImageLink(s, n, from, rules, &link, &memo)) {
        from = link.valueEnd;
        const std::string value(s + link.valueStart, link.valueEnd - link.valueStart);
        const LocalLink local = ClassifyLink(value.data(), static_cast<int>(value.size()));
        if (local.kind == LinkKind::kRemote || local.kind == LinkKind::kEmpty) continue;
        ++seen;
        if (folder.empty()) continue;
        // Only links that already stand for a file of this mail are rewritten: a relative
        // name, or a path into the attach folder. Anything else keeps its value.
        bool inside = local.kind == LinkKind::kRelative;
        if (local.kind == LinkKind::kAbsolute) {
            const std::string path = NormalizeSeparators(
                value.data() + local.pathStart, static_cast<int>(value.size()) - local.pathStart);
            inside = PathIsInFolder(path, folder);
        }
        // With its folders kept, a path that already leads into the attach folder needs no
        // folder in front of it.
        if (!inside ||
            (direction == LinkDirection::kLoad && keepFolders && local.kind == LinkKind::kAbsolute))
            continue;
        const std::string rewritten = RewrittenValue(value, folder, direction, keepFolders);
        if (rewritten == value || !FitsInAttribute(rewritten, s[link.valueStart - 1])) continue;
        // What the cut leaves is judged again as the browser reads it: "a\&#92" cut to "&#92"
        // would name the root.
        const LocalLink result = ClassifyLink(rewritten.data(), static_cast<int>(rewritten.size()));
        const LinkKind expected = direction == LinkDirection::kLoad ? LinkKind::kAbsolute
                                  : keepFolders                     ? local.kind
                                                                    : LinkKind::kRelative;
        if (result.kind != expected) continue;
        if (!out.Append(s + copied, link.valueStart - copied) ||
            !out.Append(rewritten.data(), static_cast<int>(rewritten.size()))) {
            return -1;
        }
        copied = link.valueEnd;
    }
    if (copied > 0) {
        if (!out.Append(s + copied, n - copied)) return -1;
        html = std::move(out);
    }
    return seen;
}

bool PathListed(const std::vector<std::string>& entries, const std::string& path) {
    const std::string wanted = NormalizeSeparators(path.data(), static_cast<int>(path.size()));
    for (const std::string& entry : entries) {
        const std::string listed =
            NormalizeSeparators(entry.data(), static_cast<int>(entry.size()));
        if (listed.size() == wanted.size() && StartsWithPath(listed, wanted)) return true;
    }
    return false;
}

int ListImagesInFolder(const char* html, int length, const char* attachFolder, CAddBuffer& list) {
    const std::string folder = attachFolder ? attachFolder : "";
    if (folder.empty()) return 0;
    ImageLinkRules rules;
    rules.vmlTags = true;
    rules.singleQuotes = false;
    rules.blanksAfterEquals = true;
    rules.doubleQuoteEndsOnly = true;
    int count = 0;
    int from = 0;
    ImageLink link;
    TagEndMemo memo;
    while (FindImageLink(html, length, from, rules, &link, &memo)) {
        from = link.valueEnd;
        const char* value = html + link.valueStart;
        int n = link.valueEnd - link.valueStart;
        int skip = 0;
        if (StartsWithWord(value, n, "file:///", 8)) {
            skip = 8;
        } else if (StartsWithWord(value, n, "file://", 7)) {
            skip = 7;
        }
        std::string path = NormalizeSeparators(value + skip, n - skip);
        if (!PathIsInFolder(path, folder)) continue;
        if (!list.Append(path.data(), static_cast<int>(path.size())) || !list.AppendByte(0)) {
            return -1;
        }
        ++count;
    }
    return count;
}

int CollectRemovedImages(const char* oldList, int oldCount, const char* newList, int newCount,
                         std::string* question, CAddBuffer& removal, int* questionCount) {
    const std::vector<std::string> before = ListEntries(oldList, oldCount);
    const std::vector<std::string> after = ListEntries(newList, newCount);
    int removed = 0;
    int asked = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const std::string& path = before[i];
        bool keep = false;
        for (size_t k = 0; k < i && !keep; ++k) keep = before[k] == path;  // named once only
        for (size_t k = 0; k < after.size() && !keep; ++k) keep = after[k] == path;
        if (keep) continue;
        if (ClassifyPath(path.data(), static_cast<int>(path.size())) != LinkKind::kAbsolute) {
            continue;
        }
        ++asked;
        if (question) *question += path + "\n";
        const int tail = TailOfThreeParts(path);
        if (tail < 0) continue;
        if (!removal.Append(path.data() + tail, static_cast<int>(path.size()) - tail) ||
            !removal.AppendByte(0)) {
            break;
        }
        ++removed;
    }
    if (questionCount) *questionCount = asked;
    return removed;
}
