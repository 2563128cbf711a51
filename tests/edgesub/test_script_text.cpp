// The engine library's text rules, without a browser: JSON decoding, quoting into script
// literals, and the scripts built from arguments.
#include <gtest/gtest.h>

#include <string>

#include "edgesub/ScriptText.h"

namespace edgesub_script_text {

using namespace edgesub;

struct JsonCase {
    const wchar_t* json;
    std::wstring text;
};

class JsonDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonDecoding, GivesThePlainText) {
    EXPECT_EQ(DecodeJsonString(GetParam().json), GetParam().text);
}

// Text after the closing quote is ignored, an unknown escape such as \x keeps its letter, and a
// lone opening quote gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDecoding,
    ::testing::Values(JsonCase{L"", L""}, JsonCase{L"\"", L""}, JsonCase{L"\"abc\"", L"abc"},
                      JsonCase{L"abc", L"abc"},  // no leading quote: copied as it is
                      JsonCase{L"\"a\"tail", L"a"},
                      JsonCase{L"\"\\b\\f\\n\\r\\t\"", std::wstring(L"\x08\x0C\x0A\x0D\x09")},
                      JsonCase{L"\"\\u00e9\\u00E9\"", L"\u00e9\u00e9"},
                      JsonCase{L"\"a\\u0000b\"", L"ab"},  // a zero unit is dropped
                      JsonCase{L"\"a\\u12g4b\"", L"ab"},  // not hex: the escape is dropped
                      JsonCase{L"\"a\\u12\"", L"au12"},   // fewer than four left: the letter u
                      JsonCase{L"a\\u12", L"au12"},       // too short: the letter u
                      JsonCase{L"\"\\\"\\\\\\/\\x\"", L"\"\\/x"},
                      JsonCase{L"\"end\\", L"end"},  // a backslash at the very end
                      JsonCase{L"\"\\ud83d\\ude00\"", L"\U0001F600"}));

struct EscapeCase {
    std::wstring text;
    std::wstring escaped;
};

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, PutsTheTextIntoALiteral) {
    EXPECT_EQ(Escaped(GetParam().text.c_str()), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    ::testing::Values(EscapeCase{L"plain <b>text</b> 日本語", L"plain <b>text</b> 日本語"},
                      EscapeCase{L"\"'\\", L"\\\"\\'\\\\"},
                      EscapeCase{L"a\r\nb\tc", L"a\\r\\nb\\tc"},
                      EscapeCase{std::wstring(L"\x01\x1f\x0b", 3), L"\\u0001\\u001f\\u000b"},
                      EscapeCase{L"\u2028\u2029", L"\\u2028\\u2029"},
                      EscapeCase{L"\x7f\u00a0", L"\x7f\u00a0"}));

// The limit counts the whole output. "ab" plus "cd" makes 4, and the quote's escape would reach 6,
// past 5. Appending stops there, so the "e" after it is never added either.
TEST(Escaping, StopsBeforeAnEscapeThatWouldPassTheLimit) {
    std::wstring out = L"ab";
    AppendEscaped(out, L"cd\"e", 5);
    EXPECT_EQ(out, L"abcd");  // the quote's two characters would make 6
}

// The clamp is inclusive at both ends, and negative values fall to the lower bound.
TEST(PagePercent, IsClampedTo20Through100) {
    EXPECT_EQ(ClampPagePercent(5), 20);
    EXPECT_EQ(ClampPagePercent(19), 20);
    EXPECT_EQ(ClampPagePercent(20), 20);
    EXPECT_EQ(ClampPagePercent(55), 55);
    EXPECT_EQ(ClampPagePercent(100), 100);
    EXPECT_EQ(ClampPagePercent(250), 100);
    EXPECT_EQ(ClampPagePercent(-7), 20);
}

// With fromTop, the selection is cleared and the page scrolled to 0,0 first, so window.find starts
// at the document's top.
TEST(FindScript, EscapesTheTextAndResetsForFromTop) {
    EXPECT_EQ(BuildFindScript(L"a\"b'c\\d", false), L"window.find(\"a\\\"b\\'c\\\\d\");");
    EXPECT_EQ(BuildFindScript(L"x", true),
              L"document.getSelection().removeAllRanges(); scrollTo(0,0); window.find(\"x\");");
    EXPECT_EQ(BuildFindScript(L"line\none", false), L"window.find(\"line\\none\");");
}

// The prefix window.find(" is 13 characters, so 363 x's fit before the 376 mark. The closing ");
// adds the 3 characters after it.
TEST(FindScript, CutsTheTextWhereTheScriptReaches376) {
    std::wstring text(1000, L'x');
    std::wstring script = BuildFindScript(text.c_str(), false);
    EXPECT_EQ(script.size(), 376u + 3u);
    EXPECT_EQ(script.substr(script.size() - 4), L"x\");");
    // An escape is never split at the cut.
    std::wstring quotes(1000, L'"');
    // Each quote escapes to two characters. An escape that would cross 376 is left out whole, so
    // the script ends on a complete \".
    std::wstring cut = BuildFindScript(quotes.c_str(), true);
    EXPECT_EQ(cut.substr(cut.size() - 5), L"\\\"\");");
    EXPECT_LE(cut.size(), 379u);
}

// A command taking an argument single-quotes it with inner quotes escaped. Index 13 without an
// argument gives an empty script, as do indices outside the table.
TEST(FormatScript, FollowsTheCommandTable) {
    EXPECT_EQ(BuildFormatScript(3, nullptr), L"document.execCommand('bold',false);");
    EXPECT_EQ(BuildFormatScript(12, L"http://x/?a='1'"),
              L"document.execCommand('createLink',false,'http://x/?a=\\'1\\'');");
    EXPECT_EQ(BuildFormatScript(13, L"file:///C:/a b.png"),
              L"document.execCommand('insertImage',false,'file:///C:/a b.png');");
    EXPECT_EQ(BuildFormatScript(15, nullptr), L"document.execCommand('strikeThrough',false);");
    for (int index : {-1, 0, 13, 16, 19, 20, 100})
        EXPECT_EQ(BuildFormatScript(index, nullptr), L"") << index;
}

// Of 5000 characters, exactly 4095 reach the script.
TEST(FormatScript, CutsTheArgumentAt4095) {
    std::wstring argument(5000, L'a');
    std::wstring script = BuildFormatScript(12, argument.c_str());
    EXPECT_EQ(script,
              L"document.execCommand('createLink',false,'" + std::wstring(4095, L'a') + L"');");
}

// The value is double-quoted and escaped. A value of kMaxCommandValue - 1 characters is accepted,
// while one of kMaxCommandValue gives an empty script.
TEST(ExecCommandScript, QuotesTheValueAndRefusesLongOnes) {
    EXPECT_EQ(BuildExecCommandScript(L"undo", nullptr), L"document.execCommand(\"undo\");");
    EXPECT_EQ(BuildExecCommandScript(L"FontName", L"MS \"P\"ゴシック"),
              L"document.execCommand(\"FontName\",false,\"MS \\\"P\\\"ゴシック\");");
    std::wstring longest(kMaxCommandValue - 1, L'v');
    EXPECT_FALSE(BuildExecCommandScript(L"insertText", longest.c_str()).empty());
    std::wstring tooLong(kMaxCommandValue, L'v');
    EXPECT_TRUE(BuildExecCommandScript(L"insertText", tooLong.c_str()).empty());
}

// rfind at 0 checks for a prefix, so the helper definition must come first. Its call follows the
// insertHtml or insertText command.
TEST(InsertScript, DefinesTheCaretHelperThenInserts) {
    std::wstring html = BuildInsertScript(L"<p>a\r\nb</p>", true);
    EXPECT_EQ(html.rfind(L"function scrollCaretIntoView(){", 0), 0u);
    EXPECT_NE(html.find(L"document.execCommand(\"insertHtml\",false,\"<p>a\\r\\nb</p>\");"
                        L"scrollCaretIntoView();"),
              std::wstring::npos);
    std::wstring text = BuildInsertScript(L"x", false);
    EXPECT_NE(text.find(L"document.execCommand(\"insertText\",false,\"x\");scrollCaretIntoView();"),
              std::wstring::npos);
}

TEST(ReplaceBodyScript, CarriesAMultiLineBody) {
    EXPECT_EQ(BuildReplaceBodyScript(L"<p class=\"a\">1</p>\r\n<p>2</p>"),
              L"document.body.innerHTML = \"<p class=\\\"a\\\">1</p>\\r\\n<p>2</p>\";");
}

// The smooth next-page script contains an early return once less than 2 remains. The unsmoothed
// previous-page script ignores the percent and always scrolls 0.9 of the view height.
TEST(PageScripts, TakeThePagePercentExceptPreviousWithoutSmoothing) {
    std::wstring next = BuildNextPrevScript(true, true, 50);
    EXPECT_NE(next.find(L"scrollBy({top:window.innerHeight*50/100,left:0,behavior:'smooth'});"),
              std::wstring::npos);
    EXPECT_NE(next.find(L"if( remain < 2 ) return 0;"), std::wstring::npos);
    EXPECT_NE(BuildNextPrevScript(true, false, 70).find(L"scrollBy(0,window.innerHeight*70/100);"),
              std::wstring::npos);
    EXPECT_EQ(BuildNextPrevScript(false, true, 30),
              L"(() => {if( window.pageYOffset <= 0 ) return 0;scrollBy({top:-window.innerHeight*"
              L"30/100,left:0,behavior:'smooth'});return 1;})();");
    EXPECT_EQ(BuildNextPrevScript(false, false, 30),
              L"(() => {if( window.pageYOffset <= 0 ) return 0;scrollBy(0,-window.innerHeight * "
              L"0.9);return 1;})();");
}

// One key code, whether it is a repeat, and the script BuildKeyScrollScript must return for it.
struct KeyCase {
    unsigned key;
    bool repeat;
    std::wstring script;
};

class KeyScroll : public ::testing::TestWithParam<KeyCase> {};

// These are Windows virtual-key codes, called with a page percent of 40. Page up and down use
// 40/100 of the view height, arrows use one eighth, and a repeat picks the unsmoothed scrollBy
// form. Home is scrollTo(0,0) either way. Keys outside the table give an empty script.
TEST_P(KeyScroll, RunsTheKeysScript) {
    EXPECT_EQ(BuildKeyScrollScript(GetParam().key, GetParam().repeat, 40), GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyScroll,
    ::testing::Values(
        KeyCase{0x21, false,
                L"scrollBy({top:-window.innerHeight*40/100,left:0,behavior:'smooth'});"},
        KeyCase{0x21, true, L"scrollBy(0,-window.innerHeight*40/100);"},
        KeyCase{0x22, false,
                L"scrollBy({top:window.innerHeight*40/100,left:0,behavior:'smooth'});"},
        KeyCase{0x22, true, L"scrollBy(0,window.innerHeight*40/100);"},
        KeyCase{0x24, false, L"scrollTo(0,0);"}, KeyCase{0x24, true, L"scrollTo(0,0);"},
        KeyCase{0x25, true, L"scrollBy(-window.innerWidth/8,0);"},
        KeyCase{0x26, false, L"scrollBy({top:-window.innerHeight/8,left:0,behavior:'smooth'});"},
        KeyCase{0x27, false, L"scrollBy({top:0,left:window.innerWidth/8,behavior:'smooth'});"},
        KeyCase{0x28, true, L"scrollBy(0,window.innerHeight/8);"}, KeyCase{0x41, false, L""},
        KeyCase{0x20, false, L""}, KeyCase{0x29, true, L""}));

// End, 0x23, builds the same script with or without repeat, scrolling to the document height minus
// the view height.
TEST(KeyScroll, EndScrollsToTheBottomEitherWay) {
    std::wstring end = BuildKeyScrollScript(0x23, false, 90);
    EXPECT_EQ(end, BuildKeyScrollScript(0x23, true, 90));
    EXPECT_NE(end.find(L"scrollTo( 0, height - window.innerHeight);"), std::wstring::npos);
}

// CR, LF and TAB are removed rather than escaped. The sheet sits in a single-quoted literal with
// quotes and backslashes escaped. The script opens by looking up the head element and ends by
// appending the style to it.
TEST(StyleSheetScript, DropsControlCharactersAndQuotesForSingleQuotes) {
    std::wstring script = BuildStyleSheetScript(L"p{font:'A\\B'}\r\n\tbody{}");
    EXPECT_NE(script.find(L"var text = 'p{font:\\'A\\\\B\\'}body{}';"), std::wstring::npos);
    EXPECT_EQ(script.rfind(L"var head = document.getElementsByTagName('head').item(0);", 0), 0u);
    EXPECT_EQ(script.substr(script.size() - 24), L"head.appendChild(style);");
}

// A "waited" entry runs its script and waits for the answer, while 40119 is run without waiting.
// 40013 has no entry because find goes through its own dialog, and an unknown id gives null.
TEST(CommandTable, HoldsTheViewerCommands) {
    ASSERT_NE(FindCommandScript(40008), nullptr);
    EXPECT_STREQ(FindCommandScript(40008)->script, L"document.execCommand(\"SelectAll\");");
    EXPECT_TRUE(FindCommandScript(40006)->waited);
    EXPECT_STREQ(FindCommandScript(40440)->script,
                 L"document.execCommand(\"copy\");window.getSelection().removeAllRanges();");
    EXPECT_FALSE(FindCommandScript(40119)->waited);
    EXPECT_EQ(FindCommandScript(40013), nullptr);  // find is handled on its own
    EXPECT_EQ(FindCommandScript(12345), nullptr);
}

}  // namespace edgesub_script_text
