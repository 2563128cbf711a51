#include <gtest/gtest.h>

#include <string>

#include "text/HeaderScan.h"

namespace {

// Offsets into the text, or -1 for null.
int At(const char* hit, const std::string& text) { return hit ? int(hit - text.c_str()) : -1; }

TEST(NextLine, EndsAtCrLfOrLfAndStepsOverEscapes) {
    struct Case {
        std::string text;
        int next;
    } cases[] = {
        {"a\r\nb", 3},
        {"a\rb", 2},
        {"a\nb", 2},
        {"a\n\rb", 2},  // an LF ends the line even with a CR behind it
        {"\r\n", 2},
        {"abc", 3},  // no line end: the terminating zero
        {"", 0},
        {"a\x1A\xC1\x80\x0D"
         "b\r\nc",
         8},  // 0x0D as an escape's flag byte is no CR
        {"a\x1A"
         "\rb",
         3},  // a lone 0x1A is an ordinary byte
    };
    for (const Case& c : cases) EXPECT_EQ(At(NextLine(c.text.c_str()), c.text), c.next) << c.text;
}

TEST(FindHeaderEnd, StopsAtTheFirstBlankLine) {
    struct Case {
        std::string text;
        int end;
    } cases[] = {
        {"A: 1\r\nB: 2\r\n\r\nbody", 12},
        {"A: 1\nB: 2\n\nbody", 10},
        {"A: 1\r\nB: 2", 10},  // no blank line: the end of the text
        {"\r\nbody", 0},
        {"\nbody", 0},
        {"", 0},
        {"A: \x1A\x80\x80\x0D\r\n\r\n", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(FindHeaderEnd(c.text.c_str()), c.text), c.end) << c.text;
}

TEST(FindHeaderField, FindsTheValueOfTheFirstMatchingField) {
    const std::string header =
        "From: a@example.jp\r\n"
        "subject:\t  Hello\r\n"
        "X-Empty:\r\n"
        "X-Folded:\r\n"
        " \r\n"
        "\t  folded value\r\n"
        "To :b@example.jp\r\n"
        "Cc c@example.jp\r\n"
        "\r\n"
        "Bcc: body@example.jp\r\n";
    struct Case {
        std::string name;
        std::string value;  // "(null)" when not found
    } cases[] = {
        {"From:", "a@example.jp"},     {"from", "a@example.jp"},
        {"SUBJECT:", "Hello"},                            // blanks and tabs skipped
        {"Subject", "Hello"},          {"X-Empty:", ""},  // empty: the value is the line end
        {"X-Folded:", "folded value"},                    // continued on folded lines
        {"To", ":b@example.jp"},  // a blank before the colon: right after the name
        {"Cc", "c@example.jp"},        {"Bcc:", "(null)"},  // in the body
        {"Reply-To:", "(null)"},
    };
    for (const Case& c : cases) {
        const char* value = FindHeaderField(header.c_str(), c.name.c_str(), int(c.name.size()));
        std::string got = "(null)";
        if (value) got.assign(value, NextLine(value) - value);
        while (!got.empty() && (got.back() == '\r' || got.back() == '\n')) got.pop_back();
        EXPECT_EQ(got, c.value) << c.name;
    }
}

TEST(FindHeaderField, MatchesOnlyTheGivenLengthOfTheName) {
    const std::string header = "Subject: s\r\nSub: t\r\n";
    const char* value = FindHeaderField(header.c_str(), "Sub: and more", 4);
    EXPECT_EQ(At(value, header), 17);
    EXPECT_EQ(FindHeaderField(header.c_str(), "Subject:", 8), header.c_str() + 9);
    EXPECT_EQ(FindHeaderField("Sub", "Subject:", 8), nullptr);  // text shorter than the name
}

}  // namespace
