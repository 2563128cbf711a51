// Preparing a mail body for the editing area: conditional comments, the style sheet, the body tag.
#include <string.h>

#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "HtmlShape.h"
#include "document/MailBodyPrep.h"
#include "document/TextScan.h"

namespace {

using FuzzBody = FuzzTest;

std::string Text(const CAddBuffer& b) { return std::string(b.Data(), b.Length()); }

CAddBuffer Buffer(const std::string& s) {
    CAddBuffer b;
    b.Append(s.data(), static_cast<int>(s.size()));
    return b;
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
    size_t j = 0;
    for (size_t i = 0; i < whole.size() && j < part.size(); ++i) {
        if (whole[i] == part[j]) ++j;
    }
    return j == part.size();
}

std::string HtmlCase(Rng& rng) { return MailHtml(rng, 14); }

// Removing only ever removes; a body without "<!" has nothing to remove.
std::string CheckConditionalComments(const std::string& input) {
    CAddBuffer html = Buffer(input);
    RemoveConditionalComments(html);
    const std::string out = Text(html);
    if (!IsSubsequence(out, input)) return "removes only: the result holds bytes not in the body";
    if (input.find("<!") == std::string::npos && out != input) {
        return "removes only markers: a body without \"<!\" changed";
    }
    return "";
}

TEST_F(FuzzBody, RemovingConditionalCommentsOnlyRemoves) {
    ExpectNone(RunCampaign({"RemoveConditionalComments", HtmlCase, CheckConditionalComments},
                           Share(0.04)));
}

TEST_F(FuzzBody, RemovingConditionalCommentsTakesLinearTime) {
    LinearTarget target{"RemoveConditionalComments",
                        [](Rng& rng) {
                            std::string unit;
                            for (int i = rng.Between(1, 3); i > 0; --i) unit += HtmlPiece(rng);
                            return unit;
                        },
                        [](const std::string& body) {
                            CAddBuffer html = Buffer(body);
                            RemoveConditionalComments(html);
                        }};
    ExpectNone(RunLinearity(target, Share(0.08)));
}

const char kSheet[] = "body { font-family: \x82\x6C\x82\x72 Gothic; }\r\n";

// The style block goes into the head once: never before the DOCTYPE, which must stay first, and
// a second pass finds it there and leaves the body alone.
std::string CheckStyleSheet(const std::string& input) {
    const bool asRefs = !input.empty() && (input[0] & 1);
    CAddBuffer html = Buffer(input);
    const int first = InjectStyleSheet(html, kSheet, static_cast<int>(strlen(kSheet)), asRefs);
    if (first < 0) return "injects: ran out of memory";
    const std::string once = Text(html);
    // A declaration that opens the body (and ends) stays first, unchanged, so the style block
    // went in behind it. One that never ends is no declaration to keep: anything after it would
    // become part of it. Its ">" is found by whole characters, as the page gets the text.
    const size_t begin = input.find_first_not_of(" \t\r\n");
    const bool opens = begin != std::string::npos && input.size() - begin >= 9 &&
                       _strnicmp(input.c_str() + begin, "<!doctype", 9) == 0;
    const int declarationEnd =
        opens ? FindChar(input.data(), static_cast<int>(input.size()), static_cast<int>(begin), '>')
              : -1;
    if (first == 1 && declarationEnd >= 0 &&
        once.compare(0, declarationEnd + 1, input, 0, declarationEnd + 1) != 0) {
        return "DOCTYPE stays first: the body began with <!DOCTYPE, the result does not";
    }
    const int second = InjectStyleSheet(html, kSheet, static_cast<int>(strlen(kSheet)), asRefs);
    if (second != 0) {
        return "injects once: a second pass injected again (first pass answered " +
               std::to_string(first) + ")";
    }
    return "";
}

TEST_F(FuzzBody, StyleSheetGoesInOnceAndAfterTheDoctype) {
    ExpectNone(RunCampaign({"InjectStyleSheet", HtmlCase, CheckStyleSheet}, Share(0.05)));
}

TEST_F(FuzzBody, StyleSheetInjectionTakesLinearTime) {
    LinearTarget target{"InjectStyleSheet", [](Rng& rng) { return HtmlPiece(rng); },
                        [](const std::string& body) {
                            CAddBuffer html = Buffer(body);
                            InjectStyleSheet(html, kSheet, static_cast<int>(strlen(kSheet)), true);
                        }};
    ExpectNone(RunLinearity(target, Share(0.03)));
}

// A mail body full of meta tags, some of its characters spelled as escapes.
std::string RefreshCase(Rng& rng) {
    std::string body;
    for (int i = rng.Between(1, 10); i > 0; --i)
        body += rng.Percent(40) ? MetaTag(rng) : HtmlPiece(rng);
    return rng.Percent(30) ? WithSomeEscapes(body, rng) : body;
}

// As a load prepares the body: escapes of ASCII written as characters, then refreshes disarmed.
// No meta element the engine makes of the result refreshes, and rearming gives back the body
// exactly as the engine got it before the disarming.
std::string CheckRefreshDisarmed(const std::string& input) {
    CAddBuffer html = Buffer(input);
    if (WriteAsciiEscapesAsCharacters(html) < 0) return "prepares: ran out of memory";
    const std::string before = Text(html);
    if (DisarmRefresh(html) < 0) return "disarms: ran out of memory";
    for (const std::string& value : MetaHttpEquivValues(Text(html))) {
        if (_stricmp(value.c_str(), "refresh") == 0)
            return "no refresh reaches the engine: a meta element still refreshes";
    }
    if (RearmRefresh(html) < 0) return "rearms: ran out of memory";
    if (Text(html) != before) return "round trip: rearming does not give back the mail's body";
    return "";
}

TEST_F(FuzzBody, RefreshDirectivesAreDisarmedAndGivenBack) {
    ExpectNone(RunCampaign({"DisarmRefresh", RefreshCase, CheckRefreshDisarmed}, Share(0.04)));
}

TEST_F(FuzzBody, RefreshDisarmingTakesLinearTime) {
    LinearTarget target{"DisarmRefresh",
                        [](Rng& rng) { return rng.Percent(50) ? MetaTag(rng) : HtmlPiece(rng); },
                        [](const std::string& body) {
                            CAddBuffer html = Buffer(body);
                            WriteAsciiEscapesAsCharacters(html);
                            DisarmRefresh(html);
                            RearmRefresh(html);
                        }};
    ExpectNone(RunLinearity(target, Share(0.02)));
}

// Making the body editable twice gives what once gave, and the result begins its first body tag
// with the editable attribute.
std::string CheckBodyEditable(const std::string& input) {
    CAddBuffer html = Buffer(input);
    MakeBodyEditable(html, true);
    const std::string once = Text(html);
    if (once.find("<body contenteditable=\"true\"") == std::string::npos) {
        return "editable: no editable body tag in the result";
    }
    MakeBodyEditable(html, true);
    if (Text(html) != once) return "idempotent: a second pass changed the body again";
    return "";
}

TEST_F(FuzzBody, BodyTagIsMadeEditableOnce) {
    ExpectNone(RunCampaign({"MakeBodyEditable", HtmlCase, CheckBodyEditable}, Share(0.03)));
}

// The counted scans stay inside their length; the character references of a style sheet come
// back as the same UTF-16 units.
std::string CheckCountedScans(const std::string& input) {
    const GuardedBytes html(input.data(), input.size());
    const int n = static_cast<int>(input.size());
    CountQuotedImages(html.Data(), n);
    if (std::string f = GuardFault(); !f.empty())
        return "CountQuotedImages stays in its count: " + f;
    HasJisEscape(html.Data(), n);
    if (std::string f = GuardFault(); !f.empty()) return "HasJisEscape stays in its count: " + f;
    CAddBuffer refs;
    StyleToCharRefs(html.Data(), n, refs);
    if (std::string f = GuardFault(); !f.empty()) return "StyleToCharRefs stays in its count: " + f;
    for (int i = 0; i < refs.Length(); ++i) {
        if (static_cast<unsigned char>(refs.Data()[i]) >= 0x80) {
            return "ASCII character references: StyleToCharRefs left byte " +
                   std::to_string(static_cast<unsigned char>(refs.Data()[i])) + " at " +
                   std::to_string(i);
        }
    }
    return "";
}

TEST_F(FuzzBody, CountedScansStayInsideTheirLength) {
    ExpectNone(RunCampaign({"BodyScans", HtmlCase, CheckCountedScans}, Share(0.03)));
}

}  // namespace
