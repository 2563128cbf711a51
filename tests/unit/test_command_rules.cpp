// The command set's pure rules: the font state text of the engine library, the point-size
// mapping, the colour text, the hyperlink's starting URL, the window id ranges and the host
// menu's texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "engine/CaretFormat.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/ColourMenuItems.h"
#include "window/CommandTable.h"
#include "window/FontDialog.h"
#include "window/HostCommands.h"
#include "window/HyperlinkDialog.h"
#include "window/RunCommand.h"

namespace {

// One expected parse: noFont when no bar separates fields, the face only when one was read, the
// points, whether the style fields were read, and the four flags.
struct FontStateCase {
    const wchar_t* text;
    bool noFont;
    const wchar_t* face;  // null: no face read
    int points;
    bool hasStyle;
    bool bold, italic, underline, strikeout;
};

TEST(FontState, ReadsTheEngineLibrarysText) {
    // The text is a quoted face|size|weight|style|decoration. Points are pixels times 3/4 rounded
    // to nearest: 16px gives 12, 13.33px gives 9.9975 and so 10, 12.5px gives 9.375 and so 9.
    // Weights 700 and 900 give bold, and the face is the first family with its quotes removed.
    const FontStateCase cases[] = {
        {L"\"Meiryo|16px|700|italic|none solid rgb(0, 0, 0)\"", false, L"Meiryo", 12, true, true,
         true, false, false},
        {L"\"Meiryo|13.33px|400|normal|none\"", false, L"Meiryo", 10, true, false, false, false,
         false},
        {L"\"Meiryo|12.05px|400|normal|none\"", false, L"Meiryo", 9, true, false, false, false,
         false},
        {L"\"Meiryo|12.5px|400|normal|none\"", false, L"Meiryo", 9, true, false, false, false,
         false},
        {L"\"\\\"ＭＳ Ｐゴシック\\\", sans-serif|24px|400|normal|underline solid rgb(0, 0, 0)\"",
         false, L"ＭＳ Ｐゴシック", 18, true, false, false, true, false},
        {L"\"Arial, Helvetica|16px|bold|oblique|underline line-through solid rgb(0, 0, 0)\"", false,
         L"Arial", 12, true, false, false, true, true},
        {L"\"Tahoma|48px|900|italic|line-through\"", false, L"Tahoma", 36, true, true, true, false,
         true},
        {L"\"no bar at all\"", true, nullptr, 0, false, false, false, false, false},
        {L"", true, nullptr, 0, false, false, false, false, false},
        {L"\"Meiryo|\"", false, L"Meiryo", 0, false, false, false, false, false},
        {L"\"Meiryo|", false, L"Meiryo", 0, false, false, false, false, false},
        {L"\"|16px\"", false, L"", 12, true, false, false, false, false},
    };
    for (const FontStateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
        CaretFormat format;
        ParseFontFaceSize(c.text, &format);
        EXPECT_EQ(format.noFont, c.noFont);
        EXPECT_EQ(format.hasFace, c.face != nullptr);
        if (c.face) {
            EXPECT_EQ(format.face, c.face);
        }
        EXPECT_EQ(format.points, c.points);
        EXPECT_EQ(format.hasStyle, c.hasStyle);
        EXPECT_EQ(format.bold, c.bold);
        EXPECT_EQ(format.italic, c.italic);
        EXPECT_EQ(format.underline, c.underline);
        EXPECT_EQ(format.strikeout, c.strikeout);
    }
}

TEST(FontState, GivesTheStatesOfTheFourCharacterFormatsOnly) {
    CaretFormat format;
    // The lowercase italic still takes the italic flag; names outside the four character formats
    // get -1.
    format.stateNames = {L"Bold", L"italic", L"Underline", L"StrikeThrough", L"JustifyLeft"};
    ParseFontFaceSize(L"\"Meiryo|16px|700|italic|none\"", &format);
    StatesFromStyle(&format);
    EXPECT_EQ(format.states, (std::vector<int>{1, 1, 0, 0, -1}));

    CaretFormat sizeless;
    sizeless.stateNames = {L"Bold"};
    ParseFontFaceSize(L"\"Meiryo|\"", &sizeless);
    StatesFromStyle(&sizeless);
    EXPECT_EQ(sizeless.states, std::vector<int>{-1})
        << "a text ending after the face leaves the buttons";
}

// Each size takes the nearest HTML size: 8 gives 1, 9 to 10 give 2, 11 to 12 give 3, 13 gives 4,
// 16 gives 5, 21 to 29 give 6, and 30 or more give 7; a size below the smallest stays at 1.
TEST(CommandRules, PointSizesMapToTheNearestHtmlSize) {
    const struct {
        int points, size;
    } cases[] = {{8, 1},  {9, 2},  {10, 2}, {11, 3}, {12, 3}, {13, 4},
                 {16, 5}, {21, 6}, {29, 6}, {30, 7}, {72, 7}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(HtmlSizeForPoints(c.points), c.size) << c.points << " points";
    // The font dialog reports tenths of a point, rounded to whole points first.
    EXPECT_EQ(HtmlSizeForTenths(110), 3);
    // 85 tenths round up to 9 points and size 2, while 84 round down to 8 and size 1.
    EXPECT_EQ(HtmlSizeForTenths(85), 2);
    EXPECT_EQ(HtmlSizeForTenths(84), 1);
}

// COLORREF keeps red in the low byte and blue in the high one, so 0x123456 has red 56, green 34
// and blue 12 and is written #563412. The 8-character buffer holds the hash, six digits and the
// terminator.
TEST(CommandRules, ColoursAreWrittenRedGreenBlue) {
    const struct {
        COLORREF colour;
        const wchar_t* text;
    } cases[] = {{0x008000, L"#008000"},
                 {0x0000FF, L"#FF0000"},
                 {0xFF0000, L"#0000FF"},
                 {0x123456, L"#563412"},
                 {0, L"#000000"}};
    for (const auto& c : cases) {
        wchar_t text[8];
        ColourHex(c.colour, text);
        EXPECT_STREQ(text, c.text);
    }
}

// Only a selection that is wholly an http or https address, in any letter case, becomes the
// starting URL; another scheme, leading text or an empty selection gives an empty one.
TEST(CommandRules, TheLinkStartsFromASelectedWebAddress) {
    const struct {
        const wchar_t* selected;
        const wchar_t* url;
    } cases[] = {
        {L"http://example.com/", L"http://example.com/"},
        {L"HTTPS://Example.com/a?b=\"c\"", L"HTTPS://Example.com/a?b=\"c\""},
        {L"ftp://example.com/", L""},
        {L"see http://example.com/", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialLinkUrl(c.selected), c.url)
            << testing::PrintToString(std::wstring(c.selected));
}

// Every case id that names a command gives id minus 42200; 42199 and 42416 fall outside. Number 23
// maps from its id, yet FindCommand has no entry for it.
TEST(CommandRules, WindowIdsOutsideTheRangesNameNoCommand) {
    const struct {
        unsigned id;
        int k;
    } cases[] = {{42200, 0},   {42222, 22}, {42223, 23}, {42300, 100}, {42315, 115}, {42400, 200},
                 {42415, 215}, {42416, -1}, {42199, -1}, {0, -1},      {0xFFFF, -1}};
    for (const auto& c : cases) EXPECT_EQ(CommandOfWindowId(c.id), c.k) << c.id;
    EXPECT_EQ(FindCommand(23), nullptr);
    EXPECT_EQ(CommandOfHostRow(19), -1);
    EXPECT_EQ(CommandOfHostRow(-1), -1);
}

TEST(CommandRules, HostMenuNamesFitTheHostsBuffer) {
    // englishTexts is process-wide state, so the test saves it and puts it back at the end.
    const int saved = Process().englishTexts;
    Process().englishTexts = 1;
    char buffer[64];
    ASSERT_EQ(CopyHostCommandName(6, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Strikeout(&S)") << "row 6 is command 15";
    // A 5-byte buffer keeps the first four characters and the terminator, and the call still
    // reports success.
    ASSERT_EQ(CopyHostCommandName(0, buffer, 5), 1);
    EXPECT_STREQ(buffer, "Font");
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CopyHostCommandName(19, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x') << "rows past the menu leave the buffer alone";
    EXPECT_EQ(CopyHostCommandName(0, nullptr, 10), 0);
    Process().englishTexts = 0;
    // Japanese texts come as code page 932; a double-byte character is never cut in half.
    ASSERT_EQ(CopyHostCommandName(3, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "\x91\xbe\x8e\x9a(&B)");
    // A 4-byte buffer has room for three bytes, but only the first two are kept, so the cut falls
    // between characters.
    ASSERT_EQ(CopyHostCommandName(3, buffer, 4), 1);
    EXPECT_STREQ(buffer, "\x91\xbe");
    Process().englishTexts = saved;
}

}  // namespace

namespace {

TEST(ColourMenu, ListsTheColoursUpToTheFirstEmptyName) {
    // The settings are process-wide, so the whole block is copied here and restored at the end.
    EditorSettings& settings = Settings();
    const EditorSettings saved = settings;
    for (int i = 0; i < kColourCount; ++i) {
        snprintf(settings.colourNames[i], kColourNameSize, "text%d", i);
        snprintf(settings.backgroundNames[i], kColourNameSize, "back%d", i);
        settings.colours[i] = static_cast<uint32_t>(i);
        settings.backgrounds[i] = static_cast<uint32_t>(0x100 + i);
    }
    const struct {
        int emptyAt;  // -1: none empty
        size_t count;
    } cases[] = {{3, 3}, {0, 0}, {15, 15}, {-1, 16}};
    for (const auto& c : cases) {
        char keptText[kColourNameSize], keptBack[kColourNameSize];
        if (c.emptyAt >= 0) {
            memcpy(keptText, settings.colourNames[c.emptyAt], kColourNameSize);
            memcpy(keptBack, settings.backgroundNames[c.emptyAt], kColourNameSize);
            // Clearing the first character empties the name; the copies kept above restore it
            // after the case, so every case starts with all names set.
            settings.colourNames[c.emptyAt][0] = settings.backgroundNames[c.emptyAt][0] = 0;
        }
        const std::vector<ColourMenuItem> text = ColourMenuItems(false);
        const std::vector<ColourMenuItem> back = ColourMenuItems(true);
        ASSERT_EQ(text.size(), c.count) << "empty name " << c.emptyAt;
        ASSERT_EQ(back.size(), c.count) << "empty name " << c.emptyAt;
        for (size_t i = 0; i < c.count; ++i) {
            // Text items take ids from 42300 and background items from 42400, which
            // CommandOfWindowId maps to commands 100 and 200 upward.
            EXPECT_EQ(text[i].id, 42300u + i);
            EXPECT_EQ(back[i].id, 42400u + i);
            EXPECT_STREQ(text[i].name, settings.colourNames[i]);
            EXPECT_EQ(back[i].colour, 0x100u + i);
        }
        if (c.emptyAt >= 0) {
            memcpy(settings.colourNames[c.emptyAt], keptText, kColourNameSize);
            memcpy(settings.backgroundNames[c.emptyAt], keptBack, kColourNameSize);
        }
    }
    settings = saved;
}

}  // namespace
