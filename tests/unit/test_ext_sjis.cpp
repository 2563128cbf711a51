#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "testhost/MessageBoxWatcher.h"
#include "text/ExtSjis.h"

namespace {

using Bytes = std::string;

// The conversion rules written the plain way: one system call per character. The converters
// under test must give exactly this.
std::wstring ReferenceTextToWide(const Bytes& s) {
    std::wstring out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = s[i];
        if (b == 0x1A && i + 4 <= s.size() && (s[i + 1] & 0x80) && (s[i + 2] & 0x80) &&
            (s[i + 3] & 0x04) && !(s[i + 3] & 0x70)) {
            unsigned char b1 = s[i + 1], b2 = s[i + 2], f = s[i + 3];
            out += wchar_t(((b1 & 0x7F) | ((f & 1) << 7)) | (((b2 & 0x7F) | ((f & 2) << 6)) << 8));
            i += 4;
        } else if (b < 0x80) {
            out += wchar_t(b);
            ++i;
        } else {
            bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            int n = lead && i + 1 < s.size() && s[i + 1] != 0 ? 2 : 1;
            WCHAR unit;
            if (MultiByteToWideChar(932, 0, &s[i], n, &unit, 1) != 1) unit = L'?';
            out += unit;
            i += n;
        }
    }
    return out;
}

Bytes ReferenceEscape(wchar_t u) {
    bool full = (u >= 0x3000 && u <= 0x33FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                (u >= 0xAC00 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFAFF) ||
                (u >= 0xFF00 && u <= 0xFF5E) || (u >= 0xFFE0 && u <= 0xFFE5);
    Bytes e(4, '\0');
    e[0] = 0x1A;
    e[1] = char((u & 0xFF) | 0x80);
    e[2] = char((u >> 8) | 0x80);
    e[3] = char(0x84 | ((u >> 7) & 1) | ((u >> 15) << 1) | (full ? 8 : 0));
    return e;
}

Bytes ReferenceWideToText(const std::wstring& w) {
    Bytes out;
    for (wchar_t u : w) {
        if (u < 0x80 && u != 0x1A) {
            out += char(u);
            continue;
        }
        char buf[8];
        BOOL used = FALSE;
        int n = u == 0x1A
                    ? 0
                    : WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &u, 1, buf, 4, nullptr, &used);
        if (u == 0x1A || used) {
            out += ReferenceEscape(u);
        } else if (n > 0) {
            out.append(buf, n);
        } else {
            out += '?';
        }
    }
    return out;
}

// Output space with guard cells on both sides, to catch any write outside the given room.
template <typename T>
class Guarded {
public:
    explicit Guarded(size_t size) : cells_(size + 2 * kPad, Fill()) {}
    T* get() { return cells_.data() + kPad; }
    bool Intact(size_t used) const {
        for (size_t i = 0; i < cells_.size(); ++i) {
            if ((i < kPad || i >= kPad + used) && cells_[i] != Fill()) return false;
        }
        return true;
    }

private:
    static constexpr size_t kPad = 16;
    static T Fill() { return static_cast<T>(0x5A); }
    std::vector<T> cells_;
};

std::wstring ConvertText(const Bytes& s) {
    Guarded<wchar_t> out(s.size());
    wchar_t* end = TextToWide(out.get(), s.data(), static_cast<int>(s.size()));
    EXPECT_TRUE(out.Intact(end - out.get()));
    return std::wstring(out.get(), end);
}

Bytes ConvertWide(const std::wstring& w) {
    Guarded<char> out(4 * w.size());
    char* end = WideToText(out.get(), w.data(), static_cast<int>(w.size()));
    EXPECT_TRUE(out.Intact(end - out.get()));
    return Bytes(out.get(), end);
}

std::string Hex(const Bytes& s) {
    std::string h;
    char buf[4];
    for (unsigned char c : s) {
        snprintf(buf, sizeof buf, "%02X ", c);
        h += buf;
    }
    return h;
}

TEST(SjisLeadByte, AgreesWithTheSystemForCodePage932) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(b)),
                  IsDBCSLeadByteEx(932, static_cast<BYTE>(b)) != 0)
            << b;
    }
}

TEST(TextEscape, TestAcceptsExactlyTheEscapeShape) {
    struct Case {
        Bytes bytes;
        bool escape;
    } cases[] = {
        {Bytes("\x1A\xAC\xA0\x85", 4), true},
        {Bytes("\x1A\x80\x80\x04", 4), true},   // bit 7 of the flag is not part of the test
        {Bytes("\x1A\x80\x80\x0D", 4), true},   // nor bits 0, 1 and 3
        {Bytes("\x1B\xAC\xA0\x85", 4), false},  // not 0x1A
        {Bytes("\x1A\x2C\xA0\x85", 4), false},  // second byte without bit 7
        {Bytes("\x1A\xAC\x20\x85", 4), false},  // third byte without bit 7
        {Bytes("\x1A\xAC\xA0\x81", 4), false},  // flag without bit 2
        {Bytes("\x1A\xAC\xA0\x95", 4), false},  // flag with bit 4
        {Bytes("\x1A\xAC\xA0\xA5", 4), false},  // flag with bit 5
        {Bytes("\x1A\xAC\xA0\xC5", 4), false},  // flag with bit 6
        {Bytes("\x1A\xAC\0\0", 4), false},      // cut by the end of the text
    };
    for (const Case& c : cases) EXPECT_EQ(IsTextEscape(c.bytes.data()), c.escape) << Hex(c.bytes);
}

TEST(TextEscape, FullWidthRangesEndExactly) {
    const std::pair<wchar_t, wchar_t> ranges[] = {{0x3000, 0x33FF}, {0x4E00, 0x9FFF},
                                                  {0xAC00, 0xD7FF}, {0xF900, 0xFAFF},
                                                  {0xFF00, 0xFF5E}, {0xFFE0, 0xFFE5}};
    for (auto [first, last] : ranges) {
        EXPECT_TRUE(IsFullWidthUnit(first)) << std::hex << int(first);
        EXPECT_TRUE(IsFullWidthUnit(last)) << std::hex << int(last);
        EXPECT_FALSE(IsFullWidthUnit(wchar_t(first - 1))) << std::hex << int(first - 1);
        EXPECT_FALSE(IsFullWidthUnit(wchar_t(last + 1))) << std::hex << int(last + 1);
    }
    EXPECT_FALSE(IsFullWidthUnit(L'A'));
    EXPECT_FALSE(IsFullWidthUnit(0xFFFF));
}

TEST(TextEscape, UnitsOutsideCodePage932BecomeTheirEscapeAndComeBack) {
    struct Case {
        wchar_t unit;
        Bytes escape;
    } cases[] = {
        {0x20AC, Bytes("\x1A\xAC\xA0\x85", 4)},  // euro sign
        {0xAC00, Bytes("\x1A\x80\xAC\x8E", 4)},  // Hangul, full-width
        {0x001A, Bytes("\x1A\x9A\x80\x84", 4)},  // the escape byte itself
    };
    for (const Case& c : cases) {
        std::wstring unit(1, c.unit);
        EXPECT_EQ(Hex(ConvertWide(unit)), Hex(c.escape)) << std::hex << int(c.unit);
        EXPECT_EQ(ConvertText(c.escape), unit) << std::hex << int(c.unit);
    }
}

// Every unit, alone and in one long run, converts as the per-unit rule says and comes back.
TEST(WideToText, EveryUnitMatchesTheReferenceAndRoundTrips) {
    std::wstring all;
    for (unsigned u = 1; u <= 0xFFFF; ++u) all += wchar_t(u);
    Bytes text = ConvertWide(all);
    ASSERT_EQ(text, ReferenceWideToText(all));
    EXPECT_EQ(ConvertText(text), all);
}

TEST(TextToWide, EveryDoubleByteCharacterMatchesTheReference) {
    Bytes text;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 1; trail <= 0xFF; ++trail) {
            text += char(lead);
            text += char(trail);
        }
    }
    for (int single = 0x80; single <= 0xFF; ++single) text += char(single);
    std::wstring wide = ConvertText(text);
    EXPECT_EQ(wide, ReferenceTextToWide(text));
}

TEST(TextToWide, MatchesTheReferenceOnAwkwardInput) {
    const Bytes cases[] = {
        Bytes("\x1A"
              "abc",
              4),                                  // lone 0x1A before ASCII stays U+001A
        Bytes("\x1Au20ac", 6),                     // the "u" form is six characters here
        Bytes("a\x82\0", 3),                       // lead byte at the end of the text
        Bytes("\x82", 1),                          // lead byte at the end of the count
        Bytes("\x1A\xAC\xA0", 3),                  // escape cut by the count
        Bytes("\x1A\xAC\xA0\x85\x82\xA0", 6),      // escape, then a double-byte character
        Bytes("\x82\x1A\xAC\xA0\x85", 5),          // lead byte swallows the 0x1A
        Bytes("\x1A\x1A\xAC\xA0\x85", 5),          // lone 0x1A, then an escape
        Bytes("\x81\x20\x85\x40\xFD\x80\xA0", 7),  // odd trail bytes and single bytes
        Bytes("\x93\xFA\x96\x7B\x8C\xEA\0", 7),    // plain Japanese with its zero
    };
    for (const Bytes& c : cases) EXPECT_EQ(ConvertText(c), ReferenceTextToWide(c)) << Hex(c);
}

TEST(TextToWide, LoneEscapeByteAndUnicodeFormStayOrdinaryCharacters) {
    EXPECT_EQ(ConvertText(Bytes("\x1A"
                                "ab",
                                3)),
              std::wstring(L"\x1A"
                           L"ab"));
    EXPECT_EQ(ConvertText(Bytes("\x1Au20ac", 6)), std::wstring(L"\x1Au20ac"));
}

TEST(TextToWide, LeadByteAtTheEndTakesItsSingleByteMeaningOrQuestionMark) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
        char alone = char(lead);
        WCHAR expected;
        if (MultiByteToWideChar(932, 0, &alone, 1, &expected, 1) != 1) expected = L'?';
        Bytes text{'a', alone, '\0'};
        EXPECT_EQ(ConvertText(text), (std::wstring{L'a', expected, L'\0'})) << lead;
    }
}

// Random text from the bytes that matter, against the reference.
TEST(TextToWide, RandomTextMatchesTheReference) {
    std::mt19937 random(1234);
    const unsigned char pieces[] = {'a',  'Z',  '\\', 0x1A, 0x00, 0x80, 0x81, 0x82, 0x9F, 0xA0,
                                    0xA1, 0xDF, 0xE0, 0xEA, 0xFC, 0xFD, 0xFF, 0x40, 0x7F, 0x84};
    for (int round = 0; round < 200; ++round) {
        Bytes text;
        int length = random() % 64;
        while (int(text.size()) < length) {
            if (random() % 6 == 0) {
                text += ReferenceEscape(static_cast<wchar_t>(random() % 0x10000));
            } else {
                text += char(pieces[random() % sizeof pieces]);
            }
        }
        ASSERT_EQ(ConvertText(text), ReferenceTextToWide(text)) << Hex(text);
    }
}

TEST(TextToWideBounded, CutsToCapacityWithAZero) {
    const Bytes texts[] = {"abc", "\x82\xA0\x82\xA2", "a\x1A\xAC\xA0\x85z", ""};
    for (const Bytes& text : texts) {
        std::wstring full = ReferenceTextToWide(text);
        for (int capacity = 1; capacity <= int(text.size()) + 2; ++capacity) {
            Guarded<wchar_t> out(capacity);
            int written = TextToWideBounded(out.get(), text.c_str(), capacity);
            size_t expected = std::min(full.size(), size_t(capacity - 1));
            EXPECT_EQ(written, int(expected)) << Hex(text) << capacity;
            EXPECT_EQ(std::wstring(out.get(), written), full.substr(0, expected));
            EXPECT_EQ(out.get()[expected], 0);
            EXPECT_TRUE(out.Intact(expected + 1)) << Hex(text) << capacity;
        }
    }
}

TEST(WideToTextBounded, CutsToCapacityWithAZero) {
    const std::wstring texts[] = {L"abc", L"\x3042\x3044",
                                  L"a\x20AC"
                                  L"z",
                                  L""};
    for (const std::wstring& text : texts) {
        Bytes full = ReferenceWideToText(text);
        for (int capacity = 1; capacity <= 4 * int(text.size() + 1) + 1; ++capacity) {
            Guarded<char> out(capacity);
            int written = WideToTextBounded(out.get(), text.c_str(), capacity);
            size_t expected = std::min(full.size(), size_t(capacity - 1));
            EXPECT_EQ(written, int(expected));
            EXPECT_EQ(Bytes(out.get(), written), full.substr(0, expected)) << capacity;
            EXPECT_EQ(out.get()[expected], 0);
            EXPECT_TRUE(out.Intact(expected + 1)) << capacity;
        }
    }
}

TEST(CopyTextBounded, NeverCutsACharacterOrAnEscape) {
    struct Case {
        Bytes text;
        int size;
        Bytes kept;
    } cases[] = {
        {"ab\x82\xA0", 4, "ab"},        // double-byte character cut
        {"a\x1A\xAC\xA0\x85", 4, "a"},  // escape cut
        {"abc", 4, "abc"},              // exactly fits
        {"abcd", 4, "abc"},
        {"abc", 1, ""},
        {"", 1, ""},
        {"x\x82\x9F\x82\xA0", 4, "x\x82\x9F"},  // trail byte in lead range is kept
        {"\x82\x9F\x82\xA0", 4, "\x82\x9F"},
        {"abc\x1A\xAC\xA0\x85", 8, "abc\x1A\xAC\xA0\x85"},  // escape exactly fits
        {"abc\x1A\xAC\xA0\x85", 7, "abc"},
        {"\x1A\xAC\xA0\x85\x82\xA0", 6, "\x1A\xAC\xA0\x85"},  // flag byte in lead range
        // A 0x1A that starts no escape is the character U+001A and is kept like any other.
        {"ab\x1A"
         "cd",
         5,
         "ab\x1A"
         "c"},
        // 0x1A as the second byte of a pair is no escape: the pair stays whole.
        {"\x81\x1A"
         "cdef",
         3, "\x81\x1A"},
        {"a\x81\x1A\x1A\xAC\xA0\x85", 7, "a\x81\x1A"},  // the escape after it is cut
        {"a\x81\x1A\x1A\xAC\xA0\x85", 8, "a\x81\x1A\x1A\xAC\xA0\x85"},
    };
    for (const Case& c : cases) {
        Guarded<char> out(c.size);
        int kept = CopyTextBounded(out.get(), c.text.c_str(), c.size);
        EXPECT_EQ(Hex(out.get()), Hex(c.kept)) << Hex(c.text) << " size " << c.size;
        EXPECT_EQ(kept, int(c.kept.size()));
        EXPECT_TRUE(out.Intact(c.kept.size() + 1)) << Hex(c.text);
    }
}

TEST(CopyTextBounded, NegativeSizeIsReportedAndWritesOnlyTheZero) {
    MessageBoxWatcher boxes;
    Guarded<char> out(1);
    out.get()[0] = 'x';
    EXPECT_EQ(CopyTextBounded(out.get(), "abc", -1), 0);
    EXPECT_EQ(out.get()[0], 0);
    EXPECT_TRUE(out.Intact(1));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"エラー, idString=0"});
}

TEST(FindLastBackslash, StepsOverDoubleByteCharactersAndEscapes) {
    struct Case {
        Bytes text;
        int found;  // offset, or -1
    } cases[] = {
        {"", -1},
        {"abc", -1},
        {"a\\b\\c", 3},
        {"\x95\x5C", -1},  // trail byte 0x5C of a double-byte character
        {"\x95\x5C\\", 2},
        {"\x1A\x95\xDC\x84\\", 4},  // escape bytes look like double-byte characters
        {"a\\\x95", 1},             // lead byte at the end
        {"\\\x1A"
         "\\",
         2},  // lone 0x1A
    };
    for (const Case& c : cases) {
        const char* hit = FindLastBackslash(c.text.c_str());
        EXPECT_EQ(hit ? int(hit - c.text.c_str()) : -1, c.found) << Hex(c.text);
    }
}

}  // namespace
