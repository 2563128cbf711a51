// The clipboard's "HTML Format" from other programs: headers with any offsets, digits and marks,
// read from a block that ends right before a guard page (no zero after it).
#include <string.h>

#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "text/CfHtml.h"

namespace {

using FuzzClipboard = FuzzTest;

// The wrapper that WrapCfHtmlFragment puts around the fragment; the check later expects exactly
// kOpen, then the old fragment, then kClose.
constexpr char kOpen[] = "<BLOCKQUOTE>";
constexpr char kClose[] = "</BLOCKQUOTE><DIV>&nbsp;</DIV>";

// A block as a program writes it, right or with its numbers and marks shuffled.
std::string CfHtmlCase(Rng& rng) {
    std::string block = BuildCfHtml(MailHtml(rng, 6));
    // One case in three gets a foreign header.
    if (rng.Below(3) == 0) {
        // Another program's header: other widths, other order, numbers that may be anything.
        const char* keys[] = {"StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:",
                              "StartSelection:", "EndSelection:", "SourceURL:"};
        std::string header = "Version:0.9\r\n";
        for (int i = 0, n = 1 + static_cast<int>(rng.Below(7)); i < n; ++i) {
            header += keys[rng.Below(7)];
            // Each value is either an offset up to 40 past the block's end, or a large number from
            // the high bits of Next().
            header += std::to_string(rng.Below(2) ? rng.Below(static_cast<int>(block.size()) + 40)
                                                  : static_cast<uint64_t>(rng.Next() >> 28));
            // One line in four ends with a bare LF.
            header += rng.Below(4) ? "\r\n" : "\n";
        }
        // The header BuildCfHtml wrote is cut off and the new one is put in front, so the offsets
        // no longer need to match the body.
        block = header + block.substr(kCfHtmlHeaderSize);
    }
    return block;
}

std::string CheckCfHtml(const std::string& input) {
    // The copy ends right before a guard page, and GuardFault after each call reports any read
    // past the block.
    const GuardedBytes bytes(input.data(), input.size());
    const char* block = bytes.Data();
    const size_t size = input.size();
    const CfHtmlHeader header = ReadCfHtmlHeader(block, size);
    if (std::string f = GuardFault(); !f.empty()) return "ReadCfHtmlHeader stays in the block: " + f;
    const bool usable = CfHtmlOffsetsUsable(block, size, header);
    if (std::string f = GuardFault(); !f.empty())
        return "CfHtmlOffsetsUsable stays in the block: " + f;
    // Offsets judged usable must give a fragment that starts before it ends and lies inside the
    // block.
    if (usable && !(header.startFragment <= header.endFragment && header.endFragment <= size))
        return "usable offsets lie inside the block: fragment past its end";
    size_t begin = 0, end = 0;
    const bool fragment = FindCfHtmlFragment(block, size, &begin, &end);
    if (std::string f = GuardFault(); !f.empty())
        return "FindCfHtmlFragment stays in the block: " + f;
    if (fragment && !(begin <= end && end <= size)) return "fragment inside the block: " + input;
    if (FindCfHtmlDocument(block, size, &begin, &end) && !(begin < end && end <= size))
        return "document inside the block: out of range";
    if (std::string f = GuardFault(); !f.empty())
        return "FindCfHtmlDocument stays in the block: " + f;
    // WrapCfHtmlFragment rewrites the string in place, so it gets a copy and input stays as the
    // reference.
    std::string wrapped(block, size);
    const bool wrappedOk = WrapCfHtmlFragment(&wrapped, kOpen, kClose);
    // Wrapping has to succeed exactly when the offsets were usable, neither more nor less often.
    if (wrappedOk != usable) return "wrapping needs usable offsets: answer differs";
    if (wrappedOk) {
        // This substring is in range because usable has already bounded both offsets by size.
        const std::string inner = input.substr(header.startFragment,
                                               header.endFragment - header.startFragment);
        // The header is read again from the wrapped block: its offsets must have been rewritten to
        // point at the new fragment.
        const CfHtmlHeader after = ReadCfHtmlHeader(wrapped.data(), wrapped.size());
        if (!CfHtmlOffsetsUsable(wrapped.data(), wrapped.size(), after))
            return "a wrapped block keeps usable offsets: it lost them";
        if (wrapped.compare(after.startFragment, after.endFragment - after.startFragment,
                            std::string(kOpen) + inner + kClose) != 0)
            return "the wrapped fragment is the old one inside the wrapper: it is not";
    }
    return "";
}

TEST_F(FuzzClipboard, CfHtmlFromOtherProgramsIsReadInsideItsBlock) {
    ExpectNone(RunCampaign({"CfHtml", CfHtmlCase, CheckCfHtml}, Share(0.04)));
}

}  // namespace
