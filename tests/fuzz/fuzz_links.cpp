// Picture links: finding them, judging where they point, rewriting them, and the attach folder.
#include <string>
#include <vector>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "HtmlShape.h"
#include "document/ImageLinkScan.h"
#include "document/ImageLinks.h"
#include "document/MailBodyPrep.h"

namespace {

using FuzzLinks = FuzzTest;

// Load rewrites must start with this folder; sizeof kAttachFolder - 1 is its length without the
// zero.
const char kAttachFolder[] = "C:\\Base\\Mail\\M1\\att\\";

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Every link a scan finds, in order; a scan that does not move on is reported as one.
std::string ScanLinks(const char* html, int n, const ImageLinkRules& rules,
                      std::vector<ImageLink>* links) {
    // One memo is passed to every FindImageLink call of this scan, over the same html and rules.
    TagEndMemo memo;
    ImageLink link;
    int from = 0;
    while (FindImageLink(html, n, from, rules, &link, &memo)) {
        // Besides keeping each link inside the n bytes, tagStart >= from and tagEnd > tagStart
        // make from grow on every pass, so the loop ends; a link that breaks this is returned as
        // the failure.
        if (link.tagStart < from || link.valueStart < link.tagStart ||
            link.valueEnd < link.valueStart || link.valueEnd > n || link.tagEnd > n ||
            link.tagEnd <= link.tagStart) {
            return "link bounds: tag " + std::to_string(link.tagStart) + ".." +
                   std::to_string(link.tagEnd) + ", value " + std::to_string(link.valueStart) +
                   ".." + std::to_string(link.valueEnd) + " from " + std::to_string(from) + " of " +
                   std::to_string(n);
        }
        links->push_back(link);
        // The next search starts behind this tag, so no tag is found twice.
        from = link.tagEnd;
    }
    return "";
}

// A link the scan calls relative stays in the mail's folder as a browser reads it.
std::string CheckLinkScan(const std::string& input) {
    const GuardedBytes html(input.data(), input.size());
    const int n = static_cast<int>(input.size());
    // Each input is scanned under the default rules and under two rule sets whose flags are the
    // opposite of each other.
    static const ImageLinkRules kRuleSets[] = {
        {}, {true, true, true, false}, {false, false, false, true}};
    for (const ImageLinkRules& rules : kRuleSets) {
        std::vector<ImageLink> links;
        if (std::string bad = ScanLinks(html.Data(), n, rules, &links); !bad.empty()) return bad;
        if (std::string f = GuardFault(); !f.empty())
            return "FindImageLink stays in its count: " + f;
        for (const ImageLink& link : links) {
            const std::string value =
                input.substr(link.valueStart, link.valueEnd - link.valueStart);
            const GuardedBytes guardedValue(value.data(), value.size());
            const LocalLink local =
                ClassifyLink(guardedValue.Data(), static_cast<int>(value.size()));
            if (std::string f = GuardFault(); !f.empty()) {
                return "ClassifyLink stays in its count: " + f;
            }
            // Only links ClassifyLink calls relative are judged; other kinds pass whatever they
            // hold.
            if (local.kind != LinkKind::kRelative) continue;
            // LeavesFolder gives an empty string when the url stays in the folder, otherwise the
            // reason, which goes into the message.
            const std::string url = BrowserUrlOf(value);
            if (std::string why = LeavesFolder(url); !why.empty()) {
                return "nothing outside the folder: ClassifyLink calls " + Quote(value) +
                       " relative, a browser reads " + Quote(url) + ", which " + why;
            }
        }
    }
    return "";
}

std::string LinkCase(Rng& rng) { return MailHtml(rng, 8); }

TEST_F(FuzzLinks, LinksCalledRelativeStayInTheMailFolder) {
    ExpectNone(RunCampaign({"ImageLinkScan", LinkCase, CheckLinkScan}, Share(0.08)));
}

// Only running time is judged here; the count CountQuotedImages returns is not used.
TEST_F(FuzzLinks, PictureScanTakesLinearTime) {
    LinearTarget target{"CountQuotedImages", [](Rng& rng) { return HtmlPiece(rng); },
                        [](const std::string& html) {
                            CountQuotedImages(html.data(), static_cast<int>(html.size()));
                        }};
    ExpectNone(RunLinearity(target, Share(0.04)));
}

std::vector<std::string> LinkValues(const std::string& html) {
    std::vector<ImageLink> links;
    // The message from ScanLinks is dropped; the links found before any bad one are still
    // returned.
    ScanLinks(html.data(), static_cast<int>(html.size()), ImageLinkRules{}, &links);
    std::vector<std::string> values;
    for (const ImageLink& l : links)
        values.push_back(html.substr(l.valueStart, l.valueEnd - l.valueStart));
    return values;
}

// Rewriting keeps every tag, and a rewritten link points into the attach folder (load) or is a
// name that stays in the mail's folder (save).
std::string CheckLocalize(const std::string& input) {
    // The first byte picks the mode and stays in the html: bit 0 asks for save and bit 1 keeps
    // folders, so a first byte of 3 is save with folders kept, and empty input is load.
    const bool save = !input.empty() && (input[0] & 1);
    const bool keepFolders = !input.empty() && (input[0] & 2);
    CAddBuffer html;
    html.Append(input.data(), static_cast<int>(input.size()));
    // A negative count is taken as running out of memory; seen is not checked further.
    const int seen = LocalizeImageLinks(
        html, 0, kAttachFolder, save ? LinkDirection::kSave : LinkDirection::kLoad, keepFolders);
    if (seen < 0) return "rewrites: ran out of memory";
    const std::vector<std::string> before = LinkValues(input);
    const std::vector<std::string> after = LinkValues(std::string(html.Data(), html.Length()));
    const std::string mode = save ? " (save" : " (load";
    const std::string how = mode + (keepFolders ? ", folders kept)" : ")");
    // Rewriting may change values but not the number of links the scan finds.
    if (before.size() != after.size()) {
        return "links kept: " + std::to_string(before.size()) + " links became " +
               std::to_string(after.size()) + how;
    }
    for (size_t i = 0; i < before.size(); ++i) {
        // Links left as they were are not judged.
        if (before[i] == after[i]) continue;
        std::string rest = after[i];
        if (!save) {
            // On load the new value must begin with the attach folder; only the rest behind it is
            // judged.
            if (rest.compare(0, sizeof kAttachFolder - 1, kAttachFolder) != 0) {
                return "into the attach folder: " + Quote(before[i]) + " became " + Quote(rest) +
                       how;
            }
            rest = rest.substr(sizeof kAttachFolder - 1);
        }
        std::string url = BrowserUrlOf(rest);
        // A doubled separator behind the folder stays in it; only climbing leaves.
        if (!save) url.erase(0, url.find_first_not_of("\\/"));
        if (std::string why = LeavesFolder(url); !why.empty()) {
            return "nothing outside the folder: " + Quote(before[i]) + " became " +
                   Quote(after[i]) + ", which " + why + how;
        }
    }
    return "";
}

TEST_F(FuzzLinks, RewrittenLinksStayInTheAttachFolder) {
    ExpectNone(RunCampaign({"LocalizeImageLinks",
                            [](Rng& rng) {
                                // rng.Below(4) gives a control byte from 0 to 3, covering each
                                // mode with and without kept folders.
                                return std::string(1, static_cast<char>(rng.Below(4))) +
                                       MailHtml(rng, 8);
                            },
                            CheckLocalize},
                           Share(0.05)));
}

// The attach folder is the mail's folder or a folder below it.
std::string CheckAttachFolder(const std::string& input) {
    const GuardedBytes header = GuardedText(input);
    const std::string prefix = "C:\\Base\\Mail\\M1\\";
    // The base folder and the mail folder below it, with 260 as the limit; prefix is the two
    // joined.
    const std::string folder = GetAttachFolder(header.Data(), "C:\\Base\\", "Mail\\M1", 260);
    if (std::string f = GuardFault(); !f.empty()) return "GetAttachFolder stays in its text: " + f;
    // An empty result means no attach folder and passes.
    if (folder.empty()) return "";
    // A folder must start with the mail folder, end in a backslash and stay under 260 bytes.
    if (folder.compare(0, prefix.size(), prefix) != 0 || folder.back() != '\\' ||
        folder.size() >= 260) {
        return "attach folder shape: " + Quote(folder);
    }
    // Only the part below the mail folder goes to LeavesFolder.
    if (std::string why = LeavesFolder(folder.substr(prefix.size())); !why.empty()) {
        return "nothing outside the folder: attach folder " + Quote(folder) + ", which " + why;
    }
    return "";
}

TEST_F(FuzzLinks, AttachFolderStaysBelowTheMailFolder) {
    ExpectNone(RunCampaign(
        {"GetAttachFolder", [](Rng& rng) { return HeaderBlock(rng); }, CheckAttachFolder, false},
        Share(0.04)));
}

}  // namespace
