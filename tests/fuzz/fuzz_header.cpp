// Mail header blocks: lines, the block's end, fields and the charset.
#include <string.h>

#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "document/MailReadBack.h"
#include "text/AddBuffer.h"
#include "text/HeaderScan.h"

namespace {

using FuzzHeader = FuzzTest;

// Both CR and LF count, so a block whose lines end in either one, or in CR LF, passes the line
// checks below.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Every scan stays in the block's text and its zero; the block ends at a blank line that starts a
// line; a field's value lies inside the block.
std::string CheckHeaderScans(const std::string& input) {
    const GuardedBytes text = GuardedText(input);
    const char* h = text.Data();
    // The guarded copy keeps a zero after the text, and zero points at it, so every scan result
    // may equal zero but never pass it.
    const char* zero = h + input.size();
    const char* end = FindHeaderEnd(h);
    if (std::string f = GuardFault(); !f.empty()) return "FindHeaderEnd stays in its text: " + f;
    if (end < h || end > zero) return "header end inside the text: at " + std::to_string(end - h);
    // Unless the scan ran to the zero, end must sit on a line-end byte that itself follows a line
    // end. In "A: b\r\n\r\n" only byte 6 passes, because byte 4 has 'b' before it.
    if (*end != 0 && !IsLineEnd(*end)) {
        return "header end at a blank line: stops at byte " + std::to_string(end - h);
    }
    // The end != h test keeps end[-1] from reading before the text when the block opens with its
    // blank line.
    if (*end != 0 && end != h && !IsLineEnd(end[-1])) {
        return "header end at a line start: byte " + std::to_string(end - h) +
               " follows no line end";
    }
    for (const char* p = h; *p != 0;) {
        const char* next = NextLine(p);
        if (std::string f = GuardFault(); !f.empty()) return "NextLine stays in its text: " + f;
        // Each step must move forward, or this walk would never reach the zero; next may equal
        // zero after the last line.
        if (next <= p || next > zero) {
            return "next line moves on: from " + std::to_string(p - h) + " to " +
                   std::to_string(next - h);
        }
        p = next;
    }
    static const char* const kNames[] = {"X-Attach:", "Content-Type", "Subject:", "To", "x"};
    for (const char* name : kNames) {
        const char* value = FindHeaderField(h, name, static_cast<int>(strlen(name)));
        if (std::string f = GuardFault(); !f.empty()) {
            return "FindHeaderField stays in its text: " + std::string(name) + " " + f;
        }
        // A null value means the field was not found and is not judged; a found value may sit at
        // the block's end but not past it.
        if (value && (value < h || value > end)) {
            return "field value inside the block: " + std::string(name) + " value at " +
                   std::to_string(value - h) + ", the block ends at " + std::to_string(end - h);
        }
    }
    const std::string charset = MailCharsetNameFromHeader(h);
    if (std::string f = GuardFault(); !f.empty()) {
        return "MailCharsetNameFromHeader stays in its text: " + f;
    }
    if (!charset.empty()) {
        // An empty name means none was found; a found one must be 4 to 118 bytes long.
        if (charset.size() <= 3 || charset.size() > 118) {
            return "charset name length: \"" + charset + "\"";
        }
        for (char c : charset) {
            // A name holding upper case, a quote, a semicolon, a space or a line end fails this
            // check.
            if ((c >= 'A' && c <= 'Z') || c == '"' || c == ';' || c == ' ' || IsLineEnd(c)) {
                return "charset name is a lower-case token: \"" + charset + "\"";
            }
        }
    }
    // A block handed back ends with its blank line, whatever the host gave.
    CAddBuffer block;
    block.Append(input.data(), static_cast<int>(input.size()));
    if (!EndHeaderBlock(block)) return "ends the block: ran out of memory";
    const std::string ended(block.Data(), block.Length());
    // The host's bytes must stay a prefix of the result, so EndHeaderBlock may only add to the
    // end.
    if (ended.compare(0, input.size(), input) != 0) return "ends the block: the fields changed";
    // An end equal to Data() + Length() means FindHeaderEnd ran to the end with no blank line;
    // empty input is left out of this rule.
    if (!input.empty() && FindHeaderEnd(block.Data()) == block.Data() + block.Length()) {
        return "ends the block: no blank line ends the block handed back";
    }
    return "";
}

TEST_F(FuzzHeader, ScansStayInsideTheHeaderBlock) {
    ExpectNone(RunCampaign(
        {"HeaderScan", [](Rng& rng) { return HeaderBlock(rng); }, CheckHeaderScans, false},
        Share(0.05)));
}

}  // namespace
