// Reading a document back: comparing documents, decoding the engine's JSON, finding the caret.
#include <algorithm>
#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "TextWalk.h"
#include "document/MailReadBack.h"
#include "edgesub/ScriptText.h"
#include "text/ExtSjis.h"
#include "text/JsonString.h"

namespace {

using FuzzReadBack = FuzzTest;

// A document never differs from itself, and difference does not depend on the order of the two.
std::string CheckDocumentDiffers(const std::string& input) {
    const size_t half =
        input.empty() ? 0 : static_cast<unsigned char>(input[0]) * input.size() / 256;
    const std::string a = input.substr(0, half);
    const std::string b = input.substr(half);
    const GuardedBytes ga(a.data(), a.size());
    const GuardedBytes gb(b.data(), b.size());
    const GuardedBytes ga2(a.data(), a.size());
    const int na = static_cast<int>(a.size());
    const int nb = static_cast<int>(b.size());
    const int same = DocumentDiffers(ga.Data(), na, ga2.Data(), na);
    const int ab = DocumentDiffers(ga.Data(), na, gb.Data(), nb);
    const int ba = DocumentDiffers(gb.Data(), nb, ga.Data(), na);
    if (std::string f = GuardFault(); !f.empty())
        return "DocumentDiffers stays in its counts: " + f;
    if (same != 0) return "reflexive: a document differs from its own copy";
    if (ab != ba)
        return "symmetric: a against b gives " + std::to_string(ab) + ", b against a " +
               std::to_string(ba);
    return "";
}

TEST_F(FuzzReadBack, DocumentComparisonIsReflexiveAndSymmetric) {
    ExpectNone(RunCampaign({"DocumentDiffers",
                            [](Rng& rng) {
                                return std::string(1, static_cast<char>(rng.Below(256))) +
                                       MailHtml(rng, 8) + MailHtml(rng, 8);
                            },
                            CheckDocumentDiffers},
                           Share(0.04)));
}

TEST_F(FuzzReadBack, DocumentComparisonTakesLinearTime) {
    LinearTarget target{"DocumentDiffers", [](Rng& rng) { return HtmlPiece(rng); },
                        [](const std::string& html) {
                            const std::string other = html + "x";
                            DocumentDiffers(html.data(), static_cast<int>(html.size()),
                                            other.data(), static_cast<int>(other.size()));
                        }};
    ExpectNone(RunLinearity(target, Share(0.03)));
}

// A JSON string literal of any text decodes to that text in both decoders, and text put into a
// script literal comes back unchanged; neither decoder reads past the literal.
std::string CheckJson(const std::string& input) {
    std::wstring text = BytesWide(input);
    for (wchar_t& c : text) {
        if (c == 0) c = L' ';
    }
    Rng rng(input.size());
    const std::wstring literal = JsonLiteral(text, rng);
    const GuardedBytes counted(literal.data(), literal.size() * sizeof(wchar_t));
    const std::wstring source =
        DecodeJsonString(counted.As<wchar_t>(), literal.size());
    if (std::string f = GuardFault(); !f.empty()) {
        return "DecodeJsonString stays in its count: " + f;
    }
    if (source != text) return "JSON round trip: DecodeJsonString changed the text";
    const GuardedBytes terminated = GuardedWide(literal);
    if (edgesub::DecodeJsonString(terminated.As<wchar_t>()) != text) {
        return "JSON round trip: DecodeJsonString changed the text";
    }
    const GuardedBytes plain = GuardedWide(text);
    const std::wstring escaped = L"\"" + edgesub::Escaped(plain.As<wchar_t>()) + L"\"";
    if (std::string f = GuardFault(); !f.empty()) return "Escaped stays in its text: " + f;
    if (edgesub::DecodeJsonString(escaped.c_str()) != text) {
        return "script literal round trip: Escaped then DecodeJsonString changed the text";
    }
    // The raw input as a literal, however broken, is read without running past it.
    const std::wstring raw = BytesWide(input);
    const GuardedBytes rawCounted(raw.data(), raw.size() * sizeof(wchar_t));
    DecodeJsonString(rawCounted.As<wchar_t>(), raw.size());
    if (std::string f = GuardFault(); !f.empty()) {
        return "DecodeJsonString stays in its count: broken literal " + f;
    }
    return "";
}

TEST_F(FuzzReadBack, JsonLiteralsRoundTrip) {
    ExpectNone(RunCampaign(
        {"JsonDecoders", [](Rng& rng) { return WideBytes(WideText(rng, 30)); }, CheckJson},
        Share(0.04)));
}

// Text as the editor gets it from the browser: every character whole (a cut pair or escape
// of the raw input becomes what the conversion makes of it).
std::string Canonical(const std::string& raw) {
    std::wstring wide(raw.size(), L'\0');
    wide.resize(TextToWide(wide.data(), raw.data(), static_cast<int>(raw.size())) - wide.data());
    std::string text(wide.size() * 4, '\0');
    text.resize(WideToText(text.data(), wide.data(), static_cast<int>(wide.size())) - text.data());
    return text;
}

// The caret marker put between two characters of any text is found there.
std::string CheckCaret(const std::string& input) {
    std::string raw = input.empty() ? input : input.substr(1);
    std::string text = Canonical(WithoutZeros(raw));
    // The marker goes in at a character start, as the browser puts it between characters.
    size_t at = 0;
    const size_t want =
        input.empty() ? 0 : static_cast<unsigned char>(input[0]) * text.size() / 256;
    while (at < want) {
        const size_t step = CharacterBytes(text, at);
        if (at + step > want) break;
        at += step;
    }
    text.insert(at, kCaretMarker);
    const GuardedBytes guarded(text.data(), text.size());
    for (bool plainText : {false, true}) {
        int advance = 0;
        int column = -1;
        int line = -1;
        const bool found = CountCaretPosition(guarded.Data(), static_cast<int>(text.size()),
                                              plainText, &advance, &column, &line);
        if (std::string f = GuardFault(); !f.empty()) {
            return "CountCaretPosition stays in its count: " + f;
        }
        if (!found) {
            return "caret found: the marker at byte " + std::to_string(at) + " was not found" +
                   (plainText ? " (plain text)" : "");
        }
        if (column < 0 || line < 0) return "caret position: negative line or column";
    }
    return "";
}

TEST_F(FuzzReadBack, CaretMarkerIsFoundWhereverItStands) {
    ExpectNone(RunCampaign({"CountCaretPosition",
                            [](Rng& rng) {
                                return std::string(1, static_cast<char>(rng.Below(256))) +
                                       (rng.Percent(50) ? MailText(rng, 10) : MailHtml(rng, 6));
                            },
                            CheckCaret},
                           Share(0.03)));
}

}  // namespace
