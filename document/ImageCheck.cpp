// One pass of the image check: every local picture of the document must be an attachment of
// the mail. Pictures found elsewhere on a drive are handed to the host to attach and relinked
// to the attached copy; links whose file is gone may be deleted after asking.
#include <string.h>

#include <string>

#include "document/ImageLinkScan.h"
#include "document/ImageLinks.h"
#include "document/TextScan.h"
#include "text/ExtSjis.h"
#include "text/HeaderScan.h"

namespace {

// Attachment values may be this long during the check.
constexpr int kCheckValueLimit = 520;
// Tags and header values are logged only when they are short.
constexpr int kLogTagLimit = 255;
constexpr size_t kLogValueLimit = 256;
// The host's rewrite service works on a Windows path buffer.
constexpr int kNewPathSize = 260;
// A broken-link question is not asked again this soon after one was declined or suppressed.
constexpr unsigned long kQuietTicks = 200;

const char* HeaderOf(ImageCheckSite& site) {
    const char* header = site.HeaderText();
    return header ? header : "";
}

// Logs every img tag of the document that is short enough to read, from "<" to ">".
void LogImageTags(const CAddBuffer& html, ImageCheckSite& site) {
    const char* s = html.Data();
    const int n = html.Length();
    int gt = -1;
    for (int lt = FindWord(s, n, 0, "<img ", 5); lt >= 0; lt = FindWord(s, n, lt + 1, "<img ", 5)) {
        // Tags opened before the last ">" found end there too.
        if (lt > gt) gt = FindChar(s, n, lt, '>');
        if (gt < 0) break;
        if (gt + 1 - lt <= kLogTagLimit) site.Log(std::string(s + lt, gt + 1 - lt).c_str());
    }
}

// Counts the X-Attach headers, logging each short one after prefix; last receives the value of
// the last one.
unsigned CountAttachHeaders(ImageCheckSite& site, const char* prefix, std::string* last) {
    unsigned count = 0;
    const char* line = HeaderOf(site);
    while (const char* value = FindHeaderField(line, "X-Attach:", 9)) {
        const char* end = value;
        while (*end && *end != '\r' && *end != '\n') end += IsTextEscape(end) ? kEscapeLength : 1;
        const std::string text(value, end);
        if (text.size() < kLogValueLimit) site.Log((prefix + text).c_str());
        if (last) *last = text;
        ++count;
        line = NextLine(value);
    }
    return count;
}

std::string FileNameOf(const std::string& path) {
    return path.substr(FolderPartLength(path.data(), static_cast<int>(path.size())));
}

class Pass {
public:
    Pass(CAddBuffer& html, bool wholeBody, bool prompt, ImageCheckSite& site,
         unsigned long* lastDeclinedTick)
        : html_(html),
          wholeBody_(wholeBody),
          prompt_(prompt),
          site_(site),
          lastDeclined_(lastDeclinedTick ? lastDeclinedTick : &ownDeclined_),
          base_(site.BaseFolder()),
          mail_(site.MailFolder()) {}

    ImageCheckResult Run();

private:
    enum class Step { kNext, kEnd };

    Step CheckLink(const ImageLink& link, int* from);
    Step Attach(const ImageLink& link, const std::string& file, int* from);
    Step AskBroken(const ImageLink& link, const std::string& path, int* from);
    // Replaces count bytes at pos by text and hands the document back to the engine.
    bool Write(int pos, int count, const std::string& text);
    void RefreshFolder() {
        folder_ = GetAttachFolder(HeaderOf(site_), base_.c_str(), mail_.c_str(), kCheckValueLimit);
    }

    CAddBuffer& html_;
    const bool wholeBody_;
    const bool prompt_;
    ImageCheckSite& site_;
    unsigned long ownDeclined_ = 0;
    unsigned long* lastDeclined_;
    const std::string base_;
    const std::string mail_;
    std::string folder_;
    ImageCheckResult result_;
    TagEndMemo memo_;  // started afresh at every change of the text
};

ImageCheckResult Pass::Run() {
    RefreshFolder();
    if (prompt_) {
        site_.Log("HtmlEditor: dumping IMG tag");
        LogImageTags(html_, site_);
    }
    ImageLinkRules rules;
    rules.blanksAfterEquals = true;
    ImageLink link;
    int from = 0;
    while (FindImageLink(html_.Data(), html_.Length(), from, rules, &link, &memo_)) {
        from = link.valueEnd;
        if (CheckLink(link, &from) == Step::kEnd) break;
    }
    if (result_.changed) {
        site_.Log("HtmlEditor: Conved tags");
        LogImageTags(html_, site_);
    }
    return result_;
}

Pass::Step Pass::CheckLink(const ImageLink& link, int* from) {
    const std::string value(html_.Data() + link.valueStart, link.valueEnd - link.valueStart);
    const LocalLink local = ClassifyLink(value.data(), static_cast<int>(value.size()));
    // Remote and inline pictures are none of the mail's files; paths that leave the mail's
    // directory or name a server are never looked at.
    if (local.kind != LinkKind::kRelative && local.kind != LinkKind::kAbsolute) return Step::kNext;
    const std::string path = NormalizeSeparators(value.data() + local.pathStart,
                                                 static_cast<int>(value.size()) - local.pathStart);
    std::string decoded;
    const bool anyDecoded =
        DecodePercentEscapes(path.data(), static_cast<int>(path.size()), &decoded) > 0;
    const bool attached = PathIsInFolder(path, folder_);

    // A drive path outside the attach folder that the user did not bring in comes with the
    // mail's content (a quoted mail, a hostile one): its file is none of the mail's, so it is
    // neither attached, relinked nor asked about.
    const bool absolute = local.kind == LinkKind::kAbsolute;
    if (absolute && !attached && !site_.BroughtByUser(path.c_str()) &&
        !(anyDecoded && site_.BroughtByUser(decoded.c_str()))) {
        return Step::kNext;
    }

    const char quote = html_.Data()[link.valueStart - 1];
    if (!folder_.empty() && !attached) {
        // A file of the same name already in the attach folder is the picture: for a picture
        // the user brought, only when it is the same file, so that two pictures of the same
        // name never become one attachment.
        const std::string* sources[] = {&decoded, &path};
        for (const std::string* source : sources) {
            if (source == &path && !anyDecoded) break;  // the same name was just tried
            const std::string name = FileNameOf(*source);
            if (!IsPlainFileName(name)) continue;
            const std::string candidate = folder_ + name;
            if (!FitsInAttribute(candidate, quote) || !site_.FileExists(candidate.c_str()))
                continue;
            if (absolute && !site_.SameContent(source->c_str(), candidate.c_str())) continue;
            const int pathAt = link.valueStart + local.pathStart;
            if (!Write(pathAt, link.valueEnd - pathAt, candidate)) return Step::kEnd;
            *from = pathAt + static_cast<int>(candidate.size());
            return Step::kNext;
        }
    }

    // Only a drive path can be tested; a relative one names nothing the editor can find.
    bool exists = false;
    std::string file = path;
    if (local.kind == LinkKind::kAbsolute) {
        if (anyDecoded && site_.FileExists(decoded.c_str())) {
            file = decoded;
            exists = true;
        } else {
            exists = site_.FileExists(path.c_str());
        }
    }
    if (exists && !attached) return Attach(link, file, from);
    if (!exists && prompt_) return AskBroken(link, path, from);
    return Step::kNext;
}

Pass::Step Pass::Attach(const ImageLink& link, const std::string& file, int* from) {
    site_.Log(("HtmlEditor: CheckImageAttach " + std::to_string(wholeBody_ ? 1 : 0) + "," +
               std::to_string(prompt_ ? 1 : 0) + " image=" + file)
                  .c_str());
    if (!folder_.empty()) site_.Log(("AttachPath = " + folder_).c_str());
    const unsigned before = CountAttachHeaders(site_, "old X-Attach: ", nullptr);
    if (!site_.AddAttach(file.c_str())) {
        site_.Log("AddAttach failed");
        site_.ShowAttachFailed(file.c_str());
        return Step::kEnd;
    }
    std::string last;
    const unsigned after = CountAttachHeaders(site_, "new X-Attach: ", &last);
    if (after == 0) {
        site_.Log("attach header not found");
        return Step::kNext;
    }
    if (after != before + 1) {
        site_.Log(
            ("attach invalid " + std::to_string(after) + "," + std::to_string(before)).c_str());
        return Step::kNext;
    }
    // The new header names the copy relative to the mail's directory; one that does not is
    // never written into the document as the attachment.
    if (ClassifyPath(last.data(), static_cast<int>(last.size())) != LinkKind::kRelative) {
        site_.Log("attach header outside the mail folder");
        return Step::kNext;
    }
    std::string newPath = base_ + mail_ + "\\" + last;
    if (newPath.size() >= static_cast<size_t>(kNewPathSize)) {
        site_.Log("attach path too long");
        return Step::kNext;
    }
    char buffer[kNewPathSize] = {};
    memcpy(buffer, newPath.data(), newPath.size());
    site_.RewriteNewPath(buffer, kNewPathSize);
    buffer[kNewPathSize - 1] = 0;
    newPath = buffer;
    if (!FitsInAttribute(newPath, html_.Data()[link.valueStart - 1])) {
        site_.Log("attach path does not fit the link");
        return Step::kNext;
    }
    site_.Log(("NewPath = " + newPath).c_str());
    if (!Write(link.valueStart, link.valueEnd - link.valueStart, newPath)) return Step::kEnd;
    RefreshFolder();
    if (before != 0) result_.secondPassDue = true;
    *from = link.valueStart + static_cast<int>(newPath.size());
    return Step::kNext;
}

Pass::Step Pass::AskBroken(const ImageLink& link, const std::string& path, int* from) {
    const unsigned long now = site_.TickCount();
    if (now - *lastDeclined_ <= kQuietTicks) {
        *lastDeclined_ = now;
        return Step::kNext;
    }
    if (!site_.AskDeleteBrokenLink(path.c_str())) {
        *lastDeclined_ = site_.TickCount();
        return Step::kNext;
    }
    if (!Write(link.tagStart, link.tagEnd - link.tagStart, std::string())) return Step::kEnd;
    *from = link.tagStart;
    return Step::kNext;
}

bool Pass::Write(int pos, int count, const std::string& text) {
    memo_ = TagEndMemo();
    if (!html_.Replace(pos, count, text.data(), static_cast<int>(text.size()))) return false;
    if (!site_.WriteBack(html_.Data(), html_.Length())) return false;
    result_.changed = true;
    return true;
}

}  // namespace

ImageCheckResult RunImageCheck(CAddBuffer& html, bool wholeBody, bool prompt, ImageCheckSite& site,
                               unsigned long* lastDeclinedTick) {
    return Pass(html, wholeBody, prompt, site, lastDeclinedTick).Run();
}
