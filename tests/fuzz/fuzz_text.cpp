// Text to HTML and the extended Shift_JIS conversions.
#include <string.h>

#include <algorithm>
#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "HtmlShape.h"
#include "TextWalk.h"
#include "document/MailCharset.h"
#include "document/TextToHtml.h"
#include "text/ExtSjis.h"

namespace {

using FuzzText = FuzzTest;

// The first byte of a conversion case picks row, form, link mode and settings.
struct ConversionCase {
    // Each is picked from the first input byte in Decode; text is the rest.
    int row, form, linkMode;
    std::string text;
    // Appended to every failure message so the cases can be told apart.
    std::string Name() const {
        return " [row " + std::to_string(row) + ", form " + std::to_string(form) + ", link mode " +
               std::to_string(linkMode) + "]";
    }
};

// Decode also sets the shared Settings, so it must run before the conversions of its case. For a
// first byte of 100 it sets returnConv to 1 + (100 / 81) % 2 = 2 and autoUrlDetect to 1 since 100
// < 243, and picks row 100 % 9 = 1, form (100 / 9) % 3 = 2 and link mode (100 / 27) % 3 = 0.
ConversionCase Decode(const std::string& input) {
    const unsigned char c = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    Settings().returnConv = 1 + (c / 81) % 2;
    Settings().autoUrlDetect = c < 243 ? 1 : 0;
    // The text drops the control byte and every zero, so its terminated copy holds the same bytes
    // as the counted one.
    return {c % 9, (c / 9) % 3, (c / 27) % 3, WithoutZeros(input.empty() ? "" : input.substr(1))};
}

// Whether an ISO-2022-JP run of text is left open: the converter copies a run up to a line end or
// the text's end when it has no ESC ( B, ESC ( J or ESC ( I, and a browser reading the page as
// ISO-2022-JP then takes the converter's own markup behind it for two-byte characters. The
// rules allow that, so such texts are not judged by their markup on that row.
bool HasOpenRun(const std::string& text) {
    const size_t n = text.size();
    // A run opens at ESC $ followed by a byte above 0x1F; i + 2 < n keeps all three bytes inside
    // the text.
    for (size_t i = 0; i + 2 < n; ++i) {
        if (text[i] != 0x1B || text[i + 1] != '$' ||
            static_cast<unsigned char>(text[i + 2]) <= 0x1F) {
            continue;
        }
        size_t e = i + 3;
        for (;; ++e) {
            // Reaching a line end or the text's end before any closing ESC ( leaves the run open,
            // so "\x1B$Babc\n" gives true.
            if (e >= n || text[e] == '\r' || text[e] == '\n') return true;
            if (text[e] == 0x1B && e + 2 < n && text[e + 1] == '(' &&
                static_cast<unsigned char>(text[e + 2]) > 0x1F) {
                if (text[e + 2] != 'B' && text[e + 2] != 'J' && text[e + 2] != 'I') return true;
                break;
            }
        }
        // With the loop's ++i this skips the closing ESC, its '(' and its final byte.
        i = e + 2;
    }
    return false;
}

// The size query rule: the full length always; the text and its zero only when they fit; never
// a byte written outside the buffer.
std::string CheckConversion(const std::string& input) {
    const ConversionCase k = Decode(input);
    const GuardedBytes counted(k.text.data(), k.text.size());
    // The reference HTML comes from the counted copy through AppendTextAsHtml; every TextToHtml
    // answer below is judged against it.
    CAddBuffer reference;
    if (!AppendTextAsHtml(reference, counted.Data(), static_cast<int>(k.text.size()), k.row, k.form,
                          k.linkMode)) {
        return "converts: AppendTextAsHtml failed" + k.Name();
    }
    if (std::string f = GuardFault(); !f.empty())
        return "AppendTextAsHtml stays in its count: " + f;
    const std::string html(reference.Data(), reference.Length());
    const int n = static_cast<int>(html.size());

    const GuardedBytes source = GuardedText(k.text);
    // A null buffer with capacity 0 must return the full length n.
    const int queried = TextToHtml(source.Data(), nullptr, 0, k.row, k.form, k.linkMode);
    if (std::string f = GuardFault(); !f.empty()) return "TextToHtml stays in its source: " + f;
    if (queried != n) {
        return "size query: TextToHtml(null, 0) gave " + std::to_string(queried) +
               ", the HTML has " + std::to_string(n) + k.Name();
    }
    // For n = 10 the capacities are 0, 5, 10, 11 and 17. Only 11 and 17 hold the text and its
    // zero; at 10 the text fits but its zero does not, so nothing may be written.
    for (int capacity : {0, n / 2, n, n + 1, n + 7}) {
        // The buffer is filled with 0xCD so the bytes the call leaves alone can be counted.
        const GuardedBytes out(capacity, 0xCD);
        const int got = TextToHtml(source.Data(), out.Data(), capacity, k.row, k.form, k.linkMode);
        if (std::string f = GuardFault(); !f.empty()) {
            return "TextToHtml stays in its buffer: capacity " + std::to_string(capacity) + " " +
                   f + k.Name();
        }
        const std::string cap = " with capacity " + std::to_string(capacity) + " of length " +
                                std::to_string(n) + k.Name();
        if (got != n) return "size query: returned " + std::to_string(got) + cap;
        if (capacity > n) {
            // n + 1 bytes are compared, the HTML and its zero.
            if (memcmp(out.Data(), html.c_str(), n + 1) != 0) {
                return "size query: copy differs from the HTML" + cap;
            }
        } else if (std::count(out.Data(), out.Data() + capacity, '\xCD') != capacity) {
            return "size query: wrote into a buffer too small" + cap;
        }
    }
    // Row 0 texts with an open run pass here once the size rules hold.
    if (k.row == 0 && HasOpenRun(k.text)) return "";
    // The lead-byte table of the row's double-byte rule goes to the markup check along with the
    // row-0 flag.
    const bool* lead = DoubleByteRuleOfRow(k.row)->lead;
    const std::string wrapped = k.form == kHtmlInner ? "<DIV>" + html + "</DIV>" : html;
    const std::string bad = MalformedConvertedHtml(wrapped, k.row == 0, lead);
    if (!bad.empty()) return bad + k.Name() + " in " + html;
    return "";
}

std::string ConversionInput(Rng& rng) {
    return std::string(1, static_cast<char>(rng.Below(256))) + MailText(rng, 12);
}

TEST_F(FuzzText, TextToHtmlAnswersSizeQueriesAndWritesWellFormedHtml) {
    ExpectNone(RunCampaign({"TextToHtml", ConversionInput, CheckConversion}, Share(0.14)));
}

TEST_F(FuzzText, TextToHtmlTakesLinearTime) {
    // Decode is not used here, so the shared Settings are set once for every timed run.
    Settings().returnConv = 1;
    Settings().autoUrlDetect = 1;
    LinearTarget target{"TextToHtml", [](Rng& rng) { return WithoutZeros(MailText(rng, 3)); },
                        [](const std::string& text) {
                            // Only size queries are timed, on rows 0 and 1, with fragment form and
                            // detected links.
                            for (int row : {0, 1}) {
                                TextToHtml(text.c_str(), nullptr, 0, row, kHtmlFragment,
                                           kLinkDetected);
                            }
                        }};
    ExpectNone(RunLinearity(target, Share(0.05)));
}

// Character starts of a text as the editor walks it, and its end.
std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    // The starts come from CharacterBytes, and the text's size is added last, so a prefix of the
    // whole text counts as ending at a start; three one-byte characters give 0, 1, 2, 3.
    for (size_t i = 0; i < text.size(); i += CharacterBytes(text, i)) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// A copy that does not fit is the longest prefix of whole characters that does.
std::string CheckCopyTextBounded(const std::string& input) {
    // Zeros are removed so the terminated source holds the whole text.
    const std::string text = WithoutZeros(input);
    const GuardedBytes source = GuardedText(text);
    const std::vector<size_t> starts = CharacterStarts(text);
    const int n = static_cast<int>(text.size());
    // Every size up to 70 is tried, then steps of 1 + n / 16 keep long texts cheap: for n = 320
    // the sizes after 70 go 91, 112 and so on up to 322.
    for (int size = 0; size <= n + 2; size += size < 70 ? 1 : 1 + n / 16) {
        const GuardedBytes out(size, 0xCD);
        const int kept = CopyTextBounded(out.Data(), source.Data(), size);
        if (std::string f = GuardFault(); !f.empty()) {
            return "CopyTextBounded stays in its buffers: size " + std::to_string(size) + " " + f;
        }
        const std::string at = " with size " + std::to_string(size);
        // With no room even for the zero, nothing may be kept.
        if (size == 0) {
            if (kept != 0) return "whole characters: size 0 kept " + std::to_string(kept);
            continue;
        }
        // The longest prefix leaves one byte for the zero: with starts 0, 1, 3, 4 and size 3 only
        // starts up to 2 fit, so 1 is wanted, not 3.
        size_t longest = 0;
        for (size_t s : starts) {
            if (s <= static_cast<size_t>(size - 1)) longest = s;
        }
        // kept must be under size, be followed by a zero and equal the text's first kept bytes.
        if (kept < 0 || kept >= size || out.Data()[kept] != 0 ||
            memcmp(out.Data(), text.data(), kept) != 0) {
            return "prefix: kept " + std::to_string(kept) + " bytes that are no prefix" + at;
        }
        // binary_search works because CharacterStarts yields offsets in ascending order.
        if (!std::binary_search(starts.begin(), starts.end(), static_cast<size_t>(kept))) {
            return "whole characters: kept " + std::to_string(kept) +
                   " bytes, cutting a character" + at;
        }
        if (static_cast<size_t>(kept) != longest) {
            return "longest prefix: kept " + std::to_string(kept) + " bytes where " +
                   std::to_string(longest) + " fit" + at;
        }
    }
    return "";
}

TEST_F(FuzzText, CopyTextBoundedKeepsTheLongestPrefixOfWholeCharacters) {
    ExpectNone(RunCampaign({"CopyTextBounded", [](Rng& rng) { return MailText(rng, 10); },
                            CheckCopyTextBounded, false},
                           Share(0.06)));
}

std::wstring ToWide(const char* text, int count) {
    // count units are enough because CheckTextRoundTrip demands one unit a character, and every
    // character takes at least one byte.
    const GuardedBytes out(count * sizeof(wchar_t), 0xCD);
    const wchar_t* end = TextToWide(out.As<wchar_t>(), text, count);
    return std::wstring(out.As<wchar_t>(), end - out.As<wchar_t>());
}

std::string ToText(const wchar_t* wide, int count) {
    const GuardedBytes out(count * 4, 0xCD);
    const char* end = WideToText(out.Data(), wide, count);
    return std::string(out.Data(), end - out.Data());
}

// Text to UTF-16 gives one unit a character and stays in its count; back and forth again gives
// the same units; the bounded forms give a prefix of the whole conversion with a zero.
std::string CheckTextRoundTrip(const std::string& input) {
    const GuardedBytes text(input.data(), input.size());
    const int n = static_cast<int>(input.size());
    const std::wstring wide = ToWide(text.Data(), n);
    if (std::string f = GuardFault(); !f.empty()) return "TextToWide stays in its count: " + f;
    // The last start is the text's end, hence the - 1.
    const size_t characters = CharacterStarts(input).size() - 1;
    if (wide.size() != characters) {
        return "one unit a character: " + std::to_string(wide.size()) + " units for " +
               std::to_string(characters) + " characters";
    }
    const std::string back = ToText(wide.data(), static_cast<int>(wide.size()));
    if (std::string f = GuardFault(); !f.empty()) return "WideToText stays in its buffer: " + f;
    // back may differ from input as bytes; only its units must match wide again.
    if (ToWide(back.data(), static_cast<int>(back.size())) != wide) {
        return "round trip: text -> UTF-16 -> text -> UTF-16 changed the units";
    }
    // The bounded form reads terminated text, so it gets the zero-free copy, and whole is
    // converted from that same copy.
    const std::string zeroFree = WithoutZeros(input);
    const GuardedBytes terminated = GuardedText(zeroFree);
    const std::wstring whole = ToWide(zeroFree.c_str(), static_cast<int>(zeroFree.size()));
    for (int capacity :
         {1, 2, static_cast<int>(whole.size()) / 2, static_cast<int>(whole.size())}) {
        // whole.size() / 2 is 0 for texts of fewer than two characters; such capacities are
        // skipped.
        if (capacity < 1) continue;
        const GuardedBytes out(capacity * sizeof(wchar_t), 0xCD);
        const int got = TextToWideBounded(out.As<wchar_t>(), terminated.Data(), capacity);
        if (std::string f = GuardFault(); !f.empty()) {
            return "TextToWideBounded stays in its buffers: capacity " + std::to_string(capacity) +
                   " " + f;
        }
        // got units must fit with a zero behind them and match the start of the whole conversion.
        if (got < 0 || got >= capacity || out.As<wchar_t>()[got] != 0 ||
            whole.compare(0, got, out.As<wchar_t>(), got) != 0) {
            return "bounded prefix: TextToWideBounded with capacity " + std::to_string(capacity) +
                   " gave " + std::to_string(got) + " units that are no prefix";
        }
    }
    return "";
}

TEST_F(FuzzText, TextConversionsRoundTripAndStayInTheirBuffers) {
    ExpectNone(
        RunCampaign({"TextToWide", [](Rng& rng) { return MailText(rng, 10); }, CheckTextRoundTrip},
                    Share(0.04)));
}

// Any UTF-16 units, lone surrogates included, come back unchanged from extended Shift_JIS.
std::string CheckWideRoundTrip(const std::string& input) {
    std::wstring wide = BytesWide(input);
    // Zero units are removed so the terminated copy below holds every unit.
    wide.erase(std::remove(wide.begin(), wide.end(), L'\0'), wide.end());
    const GuardedBytes units(wide.data(), wide.size() * sizeof(wchar_t));
    const std::string text = ToText(units.As<wchar_t>(), static_cast<int>(wide.size()));
    if (std::string f = GuardFault(); !f.empty()) return "WideToText stays in its buffers: " + f;
    const std::wstring back = ToWide(text.data(), static_cast<int>(text.size()));
    if (back != wide) {
        // The first unit that differs is reported, or, when back is only longer, the added units.
        for (size_t i = 0; i < wide.size(); ++i) {
            if (i >= back.size() || back[i] != wide[i]) {
                return "round trip: UTF-16 -> text -> UTF-16 changed unit " + std::to_string(i) +
                       " (U+" + std::to_string(static_cast<unsigned>(wide[i])) + " decimal)";
            }
        }
        return "round trip: UTF-16 -> text -> UTF-16 added units";
    }
    const GuardedBytes terminated = GuardedWide(wide);
    // The capacities are in bytes; text.size() / 2 can be 0 and is skipped.
    for (int capacity :
         {1, 2, 3, static_cast<int>(text.size()) / 2, static_cast<int>(text.size())}) {
        if (capacity < 1) continue;
        const GuardedBytes out(capacity, 0xCD);
        const int got = WideToTextBounded(out.Data(), terminated.As<wchar_t>(), capacity);
        if (std::string f = GuardFault(); !f.empty()) {
            return "WideToTextBounded stays in its buffers: capacity " + std::to_string(capacity) +
                   " " + f;
        }
        if (got < 0 || got >= capacity || out.Data()[got] != 0 ||
            text.compare(0, got, out.Data(), got) != 0) {
            return "bounded prefix: WideToTextBounded with capacity " + std::to_string(capacity) +
                   " gave " + std::to_string(got) + " bytes that are no prefix";
        }
    }
    return "";
}

TEST_F(FuzzText, WideTextRoundTripsThroughExtendedShiftJis) {
    ExpectNone(RunCampaign(
        {"WideToText", [](Rng& rng) { return WideBytes(WideText(rng, 40)); }, CheckWideRoundTrip},
        Share(0.04)));
}

}  // namespace
