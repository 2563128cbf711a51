// The clipboard's "HTML Format": writing the editor's blocks, reading other programs' blocks
// with every offset checked, and the quotation wrapper's rewrite.
#include "text/CfHtml.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

// More digits than this cannot be a byte offset of a clipboard block.
constexpr size_t kMaxDigits = 10;

// Lowering is ASCII only, so the comparison does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(const char* text, size_t length, const char* prefix) {
    const size_t n = strlen(prefix);
    // A text shorter than the prefix can never match, and this check also keeps the loop inside
    // the text.
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

// The first place at or after `from` where `needle` stands (any case); size when none.
size_t FindNoCase(const char* block, size_t size, size_t from, const char* needle) {
    const size_t n = strlen(needle);
    // The loop stops where the needle no longer fits, so a from past the end simply returns size.
    for (size_t at = from; at + n <= size; ++at)
        if (StartsNoCase(block + at, size - at, needle)) return at;
    return size;
}

// One header line with a number: its key's place and the number's digits.
struct NumberLine {
    size_t lineBegin = 0;
    size_t lineEnd = 0;
    size_t digitsBegin = 0;
    size_t digitsEnd = 0;
    uint64_t value = 0;
};

// Walks the header lines after the version line; *headerEnd gets where they end.
std::vector<NumberLine> HeaderLines(const char* block, size_t size, size_t* headerEnd) {
    std::vector<NumberLine> lines;
    size_t at = 0;
    while (at < size && block[at] != '\r' && block[at] != '\n') ++at;  // the version line
    auto nextLine = [&](size_t from) {
        if (from < size && block[from] == '\r') ++from;
        if (from < size && block[from] == '\n') ++from;
        return from;
    };
    // This skips the version line's break; CR LF, a lone CR and a lone LF are each accepted.
    at = nextLine(at);
    while (at < size && block[at] != '\r' && block[at] != '\n' && block[at] != '<') {
        size_t end = at;
        size_t lastColon = size;
        while (end < size && block[end] != '\r' && block[end] != '\n') {
            // Only the last colon counts, so "SourceURL:about:blank" looks at "blank", finds no
            // digits and is skipped without ending the header.
            if (block[end] == ':') lastColon = end;
            ++end;
        }
        if (lastColon == size) break;  // a line without a colon ends the header
        NumberLine line;
        line.lineBegin = at;
        line.lineEnd = end;
        line.digitsBegin = lastColon + 1;
        size_t d = line.digitsBegin;
        // At most kMaxDigits digits are read, so the value stays below 10^10 and cannot overflow.
        while (d < end && block[d] >= '0' && block[d] <= '9' && d - line.digitsBegin < kMaxDigits) {
            line.value = line.value * 10 + static_cast<uint64_t>(block[d] - '0');
            ++d;
        }
        line.digitsEnd = d;
        // When an eleventh digit follows, the line is dropped rather than kept with a shortened
        // number.
        const bool tooLong = d < end && block[d] >= '0' && block[d] <= '9';
        if (d > line.digitsBegin && !tooLong) lines.push_back(line);
        at = nextLine(end);
    }
    *headerEnd = at;
    return lines;
}

void Take(const char* block, const NumberLine& line, const char* key, bool* has, size_t* value) {
    // The first line with the key wins and later duplicates are ignored. The key is matched, in
    // any case, at the start of the line.
    if (*has || !StartsNoCase(block + line.lineBegin, line.lineEnd - line.lineBegin, key)) return;
    // Where size_t is narrower than 64 bits, a larger value leaves the key unset.
    if (line.value > SIZE_MAX) return;
    *has = true;
    *value = static_cast<size_t>(line.value);
}

// The mark stands exactly at [at, at + its length) of the block.
bool MarkAt(const char* block, size_t size, size_t at, const char* mark) {
    // The at <= size test keeps block + at inside the block before anything is compared.
    return at <= size && StartsNoCase(block + at, size - at, mark);
}

}  // namespace

std::string BuildCfHtml(const std::string& fragmentUtf8) {
    // sizeof counts the terminating zero, hence the - 1.
    const size_t prolog = sizeof kCfHtmlProlog - 1;
    const size_t epilog = sizeof kCfHtmlEpilog - 1;
    const size_t startFragment = kCfHtmlHeaderSize + prolog;
    const size_t endFragment = startFragment + fragmentUtf8.size();
    const size_t endHtml = endFragment + epilog;
    // The extra byte is room for snprintf's zero, which the append below leaves out.
    char header[kCfHtmlHeaderSize + 1];
    // The seven header lines come to exactly 168 bytes with eight-digit fields. The selection is
    // given the same bounds as the fragment.
    snprintf(header, sizeof header,
             "Version:1.0\r\nStartHTML:%08u\r\nEndHTML:%08u\r\nStartFragment:%08u\r\n"
             "EndFragment:%08u\r\nStartSelection:%08u\r\nEndSelection:%08u\r\n"
             "SourceURL:about:blank\r\n",
             static_cast<unsigned>(kCfHtmlHeaderSize), static_cast<unsigned>(endHtml),
             static_cast<unsigned>(startFragment), static_cast<unsigned>(endFragment),
             static_cast<unsigned>(startFragment), static_cast<unsigned>(endFragment));
    std::string block;
    block.reserve(endHtml);
    block.append(header, kCfHtmlHeaderSize);
    block.append(kCfHtmlProlog, prolog);
    block += fragmentUtf8;
    block.append(kCfHtmlEpilog, epilog);
    return block;
}

size_t CfHtmlLength(const char* block, size_t size) {
    if (block == nullptr) return 0;
    const void* zero = memchr(block, 0, size);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - block) : size;
}

CfHtmlHeader ReadCfHtmlHeader(const char* block, size_t size) {
    CfHtmlHeader header;
    if (block == nullptr) return header;
    for (const NumberLine& line : HeaderLines(block, size, &header.headerEnd)) {
        Take(block, line, "StartHTML:", &header.hasStartHtml, &header.startHtml);
        Take(block, line, "EndHTML:", &header.hasEndHtml, &header.endHtml);
        Take(block, line, "StartFragment:", &header.hasStartFragment, &header.startFragment);
        Take(block, line, "EndFragment:", &header.hasEndFragment, &header.endFragment);
    }
    return header;
}

bool CfHtmlOffsetsUsable(const char* block, size_t size, const CfHtmlHeader& h) {
    if (block == nullptr || !h.hasStartHtml || !h.hasStartFragment || !h.hasEndFragment)
        return false;
    // A zero fragment offset is refused outright, even when the ordering below would allow it.
    if (h.startFragment == 0 || h.endFragment == 0) return false;
    if (!(h.headerEnd <= h.startHtml && h.startHtml <= h.startFragment && h.startFragment <= h.endFragment &&
          h.endFragment <= size))
        return false;
    const size_t startLength = sizeof kStartFragmentMark - 1;
    // The comments are checked only when the block has them anywhere. StartFragment must then come
    // right after the start comment: a start comment at 200 requires 220, since the mark is 20
    // bytes.
    if (FindNoCase(block, size, 0, kStartFragmentMark) < size &&
        (h.startFragment < startLength ||
         !MarkAt(block, size, h.startFragment - startLength, kStartFragmentMark)))
        return false;
    if (FindNoCase(block, size, 0, kEndFragmentMark) < size &&
        !MarkAt(block, size, h.endFragment, kEndFragmentMark))
        return false;
    return true;
}

bool FindCfHtmlFragment(const char* block, size_t size, size_t* begin, size_t* end) {
    if (block == nullptr) return false;
    // The comments win over the offsets, and the end comment is searched for only after the start
    // comment.
    const size_t start = FindNoCase(block, size, 0, kStartFragmentMark);
    if (start < size) {
        const size_t after = start + sizeof kStartFragmentMark - 1;
        const size_t stop = FindNoCase(block, size, after, kEndFragmentMark);
        if (stop < size) {
            *begin = after;
            *end = stop;
            return true;
        }
    }
    // The offsets are used only when a comment is missing or the two stand in the wrong order.
    const CfHtmlHeader header = ReadCfHtmlHeader(block, size);
    if (!CfHtmlOffsetsUsable(block, size, header)) return false;
    *begin = header.startFragment;
    *end = header.endFragment;
    return true;
}

bool FindCfHtmlDocument(const char* block, size_t size, size_t* begin, size_t* end) {
    if (block == nullptr) return false;
    const CfHtmlHeader header = ReadCfHtmlHeader(block, size);
    const bool usable = CfHtmlOffsetsUsable(block, size, header);
    size_t from = usable ? header.startHtml : header.headerEnd;
    // With unusable offsets the HTML begins where the header lines stopped.
    if (from < header.headerEnd) from = header.headerEnd;
    size_t to = size;
    // EndHTML is used only when it lies neither before EndFragment nor past the block.
    if (usable && header.hasEndHtml && header.endHtml >= header.endFragment &&
        header.endHtml <= size)
        to = header.endHtml;
    if (from >= to) return false;
    *begin = from;
    *end = to;
    return true;
}

bool WrapCfHtmlFragment(std::string* block, const std::string& open, const std::string& close) {
    const char* data = block->data();
    const size_t size = block->size();
    const CfHtmlHeader header = ReadCfHtmlHeader(data, size);
    if (!CfHtmlOffsetsUsable(data, size, header)) return false;
    size_t headerEnd = 0;
    // The header is walked again to get each number's digit field; lines follows header order,
    // which the copy below relies on.
    const std::vector<NumberLine> lines = HeaderLines(data, size, &headerEnd);
    const uint64_t grow = open.size() + close.size();
    // A number that needs more digits than its field widens the header, which moves every
    // offset by as much: settle how much the header grows first.
    auto digits = [](uint64_t v) {
        size_t n = 1;
        while (v >= 10) v /= 10, ++n;
        return n;
    };
    uint64_t shift = 0;
    // Widening a field shifts every offset, which can widen another field. For example, a
    // three-digit EndFragment "999" with grow 2 becomes 1001, so shift becomes 1 and the next
    // round adds 1 to every value. The loop stops once shift settles, or after four rounds.
    for (int round = 0; round < 4; ++round) {
        uint64_t widened = 0;
        for (const NumberLine& line : lines) {
            const bool isEnd = StartsNoCase(data + line.lineBegin, line.lineEnd - line.lineBegin,
                                            "End");
            // Only keys starting with "End" lie past the inserted wrapper, so only they grow by
            // grow. Start offsets move only by shift, which leaves StartFragment pointing at open.
            const uint64_t value = line.value + shift + (isEnd ? grow : 0);
            const size_t field = line.digitsEnd - line.digitsBegin;
            if (digits(value) > field) widened += digits(value) - field;
        }
        if (widened == shift) break;
        shift = widened;
    }
    std::string out;
    out.reserve(size + static_cast<size_t>(shift + grow));
    size_t copied = 0;
    for (const NumberLine& line : lines) {
        const bool isEnd =
            StartsNoCase(data + line.lineBegin, line.lineEnd - line.lineBegin, "End");
        const uint64_t value = line.value + shift + (isEnd ? grow : 0);
        const size_t field = line.digitsEnd - line.digitsBegin;
        char text[24];
        // "%0*llu" pads to the old field width, keeping its leading zeros; a value that needs more
        // digits prints longer. 24 characters hold any 64-bit value.
        snprintf(text, sizeof text, "%0*llu", static_cast<int>(field),
                 static_cast<unsigned long long>(value));
        // The bytes between number fields are copied unchanged.
        out.append(data + copied, line.digitsBegin - copied);
        out += text;
        copied = line.digitsEnd;
    }
    // Usable offsets put StartFragment at or past headerEnd, which is past every digit field, so
    // this length cannot go negative.
    out.append(data + copied, header.startFragment - copied);
    out += open;
    out.append(data + header.startFragment, header.endFragment - header.startFragment);
    out += close;
    out.append(data + header.endFragment, size - header.endFragment);
    *block = std::move(out);
    return true;
}
