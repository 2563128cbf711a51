/*
 * Host-side state of the open mail and the exported services the editor calls for attachments and
 * plain text. Every service works on the one HostMail from CurrentMail. AddAttach records the
 * request, copies the file into the mail's attach folder and adds X-Attach headers as attachMode
 * says, then hands the header block back to the editor. RemoveAttachments drops the matching
 * header lines, and the rewrite service records a path and may append a suffix. RenderPlainText is
 * a small tag-stripping renderer, which HtmlToPlainText exports through a static result string.
 */
#include "testhost/HostMail.h"

#include <string.h>

#include "testhost/HostFiles.h"
#include "testhost/TestHost.h"

namespace {

// The file name after the last backslash or slash (code page 932 aware).
std::string FileNameOf(const std::string& path) {
    // Trail bytes of double-byte characters are skipped, so a trail byte equal to a backslash
    // (0x5C) is never taken as a separator.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // A lead byte in the last position has no trail byte and is treated as a single byte.
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
    }
    return path.substr(start);
}

// Adds "X-Attach: value" as the last header line, before the block's empty line.
void AppendAttachHeader(std::string& header, const std::string& value) {
    const std::string line = "X-Attach: " + value + "\r\n";
    // The insert goes after the first CR LF of the blank-line pair, so "A: 1\r\n\r\n" becomes "A:
    // 1\r\nX-Attach: v\r\n\r\n".
    size_t end = header.find("\r\n\r\n");
    if (end != std::string::npos) {
        header.insert(end + 2, line);
    } else {
        // With no blank line, a missing final line break is added first, so the new header starts
        // on its own line.
        if (!header.empty() && header.back() != '\n') header += "\r\n";
        header += line;
    }
}

// A copy of path in the attach folder under a name not taken yet; the value relative to the
// mail's directory, empty on failure.
std::string CopyIntoAttachFolder(HostMail& mail, const char* path) {
    const std::string folder = mail.Directory() + mail.attachSubfolder + "\\";
    // The mail directory is made before its attach subfolder; a folder that already exists is left
    // as it is.
    CreateDirectoryW(Wide932(mail.Directory()).c_str(), nullptr);
    CreateDirectoryW(Wide932(folder).c_str(), nullptr);
    const std::string name = FileNameOf(path);
    std::string chosen = name;
    // The first free name wins: "pic.png", then "1_pic.png", "2_pic.png" and so on.
    for (int n = 1; GetFileAttributesW(Wide932(folder + chosen).c_str()) != INVALID_FILE_ATTRIBUTES;
         ++n)
        chosen = std::to_string(n) + "_" + name;
    if (!CopyFileW(Wide932(path).c_str(), Wide932(folder + chosen).c_str(), TRUE)) return {};
    // Relative to the mail's directory, for example "Attach\1_pic.png".
    return mail.attachSubfolder + "\\" + chosen;
}

// Drops the X-Attach header whose value is value.
void RemoveAttachHeader(std::string& header, const std::string& value) {
    const std::string line = "X-Attach: " + value + "\r\n";
    // Only the first matching line goes, so after kTwoHeaders one header for the value remains.
    const size_t at = header.find(line);
    if (at != std::string::npos) header.erase(at, line.size());
}

bool TagIs(const char* p, const char* name) {
    const size_t n = strlen(name);
    // The name must be followed by a delimiter, so "b" does not match "br>" and "br" does not
    // match "brx>".
    return _strnicmp(p, name, n) == 0 && (p[n] == '>' || p[n] == ' ' || p[n] == '/' ||
                                          p[n] == '\t' || p[n] == '\r' || p[n] == '\n');
}

}  // namespace

std::string HostMail::Directory() const {
    return Narrow932(TestHost::Current().BaseFolder()) + folder + "\\";
}

HostMail& CurrentMail() {
    // A function-local static: one mail per process, built on the first call.
    static HostMail mail;
    return mail;
}

int PMCALL HostMailAddAttach(const char* path) {
    HostMail& mail = CurrentMail();
    // Every call is recorded, including those with a null path and those the mode refuses.
    mail.attachRequests.emplace_back(path ? path : "");
    TestHost::Current().attached.emplace_back(path ? path : "");
    // A null path or kRefuse answers 0. kNoHeader copies nothing and adds no header but still
    // answers 1.
    if (!path || mail.attachMode == AttachMode::kRefuse) return 0;
    if (mail.attachMode != AttachMode::kNoHeader) {
        const std::string value = CopyIntoAttachFolder(mail, path);
        if (value.empty()) return 0;
        AppendAttachHeader(mail.header, value);
        // kTwoHeaders appends the same line a second time.
        if (mail.attachMode == AttachMode::kTwoHeaders) AppendAttachHeader(mail.header, value);
    }
    // The mail client hands the new header block over before it answers.
    if (mail.table && mail.editor)
        mail.table->SetMailHeaders(mail.editor, mail.header.c_str(), mail.folder.c_str());
    return 1;
}

void PMCALL HostMailRemoveAttachments(const char** paths, int count) {
    HostMail& mail = CurrentMail();
    std::vector<std::string> list;
    // Null entries are kept as empty strings, so the recorded list keeps the caller's count.
    for (int i = 0; i < count; ++i) list.emplace_back(paths[i] ? paths[i] : "");
    mail.removedLists.push_back(list);
    // The entries are the last three components (two folders and the file name); the header
    // values are relative to the mail's directory, so match on the file's own part.
    for (const std::string& entry : list) {
        const std::string name = FileNameOf(entry);
        RemoveAttachHeader(mail.header, mail.attachSubfolder + "\\" + name);
    }
}

void PMCALL HostMailRewriteAttachPath(char* buffer, int size) {
    HostMail& mail = CurrentMail();
    mail.rewritten.emplace_back(buffer);
    if (mail.rewriteSuffix.empty()) return;
    // strnlen keeps the scan inside size. The suffix is appended only when text, suffix and
    // terminator all fit; for example, size 16, length 10 and a 5-byte suffix need 16 bytes, and
    // 15 < 16 passes.
    const size_t length = strnlen(buffer, size);
    if (length + mail.rewriteSuffix.size() < static_cast<size_t>(size))
        memcpy(buffer + length, mail.rewriteSuffix.c_str(), mail.rewriteSuffix.size() + 1);
}

std::string RenderPlainText(const char* html) {
    std::string out;
    // blankPending folds any run of whitespace into one space. The space is written only before
    // the next visible character and never at the start of a line.
    bool blankPending = false;
    const char* p = html;
    while (*p) {
        if (*p == '<') {
            const char* name = p + 1;
            const bool skipContent = TagIs(name, "style") || TagIs(name, "script") ||
                                     TagIs(name, "head") || TagIs(name, "title");
            const bool breaks = TagIs(name, "br") || TagIs(name, "/p") || TagIs(name, "/div") ||
                                TagIs(name, "/tr") || TagIs(name, "/li") || TagIs(name, "/h1") ||
                                TagIs(name, "/h2") || TagIs(name, "/h3") ||
                                TagIs(name, "/blockquote");
            const char* close = strchr(p, '>');
            // A tag with no closing '>' ends the rendering.
            if (!close) break;
            p = close + 1;
            if (skipContent) {
                // The content of style, script, head and title is skipped up to its closing tag. p
                // then stops at "</", and the next pass consumes that tag.
                const char* tagName = name;
                size_t n = 0;
                while (tagName[n] && tagName[n] != '>' && tagName[n] != ' ') ++n;
                const std::string end = "</" + std::string(tagName, n);
                while (*p && _strnicmp(p, end.c_str(), end.size()) != 0) ++p;
            }
            if (breaks) {
                // Line-break tags write CR LF and cancel any pending space.
                out += "\r\n";
                blankPending = false;
            }
            continue;
        }
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            // A space is kept pending only when the output has text that does not end with a line
            // break.
            blankPending = !out.empty() && out.back() != '\n';
            ++p;
            continue;
        }
        if (blankPending) out += ' ';
        blankPending = false;
        static const struct {
            const char* entity;
            char byte;
        } kEntities[] = {
            {"&nbsp;", ' '}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}};
        bool entity = false;
        // Only these five entities are decoded. Any other '&' is copied as an ordinary byte.
        for (const auto& e : kEntities) {
            const size_t n = strlen(e.entity);
            if (_strnicmp(p, e.entity, n) == 0) {
                out += e.byte;
                p += n;
                entity = true;
                break;
            }
        }
        // Any other byte is copied unchanged, including both bytes of double-byte text.
        if (!entity) out += *p++;
    }
    return out;
}

// Looked up by name in the host's module, as the mail client exports it.
extern "C" __declspec(dllexport) const char* __stdcall HtmlToPlainText(const char* html) {
    // Static, so the returned pointer stays valid until the next call.
    static std::string rendered;
    // A null input answers null and is not counted.
    if (!html) return nullptr;
    CurrentMail().plainTextCalls++;
    rendered = RenderPlainText(html);
    return rendered.c_str();
}
