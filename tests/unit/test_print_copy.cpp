/*
 * Tests how the print copy of a mail is built. Header text becomes HTML lines with entities and
 * alternating non-breaking blanks, and a charset name picks the table row whose code page decodes
 * the bytes. A style block comes from the viewer's font settings, and the header, document and
 * attachment list are joined in order. Further tests cover the path of the copy beside the shown
 * document and a bounded read of host text. The built copy starts with a byte-order mark and
 * PrintCopyStyle's text, so the expectations are built from PrintCopyStyle(nullptr) rather than
 * written out.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <string>

#include "document/PrintCopy.h"
#include "text/ExtSjis.h"

namespace {

// Converts with the given charset row, 0 by default; the size is passed, so the text needs no
// terminator.
std::wstring Html(const std::string& text, int row = 0) {
    std::wstring html;
    HeaderTextToHtml(text.data(), text.size(), row, &html);
    return html;
}

// Blanks in a run alternate with &nbsp; from the second blank on, so HTML cannot collapse the run.
// Each line break of any kind closes the line's div and opens the next one, but no div is opened
// after a final break, and the text itself starts without an opening div.
TEST(HeaderTextToHtml, MarkupBlanksAndLines) {
    struct Case {
        std::string text;
        std::wstring html;
    } cases[] = {
        {"To: a  b", L"To: a &nbsp;b"},
        {"To: a   b", L"To: a &nbsp; b"},
        {"To: a    b", L"To: a &nbsp; &nbsp;b"},
        {"<x>", L"&lt;x&gt;"},
        {"\"q\" & r", L"&quot;q&quot; &amp; r"},
        {"A\r\nB", L"A</div><div class=\"_pmh\">B"},
        {"A\nB", L"A</div><div class=\"_pmh\">B"},
        {"A\rB", L"A</div><div class=\"_pmh\">B"},
        {"A\r\n", L"A</div>"},  // no block opened after the last line
        {"A\r\n\r\nB", L"A</div><div class=\"_pmh\"></div><div class=\"_pmh\">B"},
        {"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Html(c.text), c.html) << c.text;
}

// A lead byte joins only a following trail byte; before a markup character, a blank or the end it
// becomes "?" and the next byte is handled on its own.
TEST(HeaderTextToHtml, DoubleByteCharactersPairOnlyWithTrailBytes) {
    struct Case {
        std::string text;
        std::wstring html;
    } cases[] = {
        {"\x88\x9F", L"\u4E9C"},         // a pair of code page 932
        {"\x88<b>", L"?&lt;b&gt;"},      // a lead byte before "<" keeps the "<"
        {"\x88&", L"?&amp;"},            // ... and "&"
        {"\x88\"", L"?&quot;"},          // ... and the double quote
        {"\x88 x", L"? x"},              // ... and a blank
        {"\x88", L"?"},                  // a lead byte at the end
        {"\xB1", L"\uFF71"},             // a single-byte katakana
        {"\x1A\xC1\x80\x84z", L"Az"},    // an escape: the unit it carries
    };
    for (const Case& c : cases) EXPECT_EQ(Html(c.text), c.html) << c.text;
    // The charset's code page decodes: Latin-1 reads 0xE9 as one character.
    EXPECT_EQ(Html("caf\xE9", CharsetIndex("iso-8859-1")), L"caf\u00E9");
}

TEST(HeaderTextToHtml, EscapesKeepCharactersOutsideCodePage932) {
    // WideToText returns the end of what it wrote, and four bytes per wide unit is the room given.
    // Characters outside code page 932, a surrogate pair among them, must come back unchanged.
    const std::wstring wide = L"\u00E9\u20AC\U0001F600";
    std::string text(wide.size() * 4, '\0');
    text.resize(WideToText(text.data(), wide.data(), static_cast<int>(wide.size())) - text.data());
    EXPECT_EQ(Html(text), wide);
}

// Names match exactly and with case; an unknown, empty or null name gives row 0, so "UTF-8" in
// capitals falls back rather than matching row 8.
TEST(CharsetIndex, ExactNamesOrTheFirstRow) {
    struct Case {
        const char* name;
        int row;
    } cases[] = {{"iso-2022-jp", 0}, {"iso-8859-1", 1}, {"utf-8", 8},   {"UTF-8", 0},
                 {"shift_jis", 0},   {"", 0},           {nullptr, 0}, {"big5", 3}};
    for (const Case& c : cases) EXPECT_EQ(CharsetIndex(c.name), c.row) << (c.name ? c.name : "null");
}

// An empty font name falls back to Tahoma and a size of 0 to 10.5pt. The size is in tenths of a
// point, so 95 prints as 9.5pt. Braces and angle brackets are removed from the name, so
// "A}</style><script>" becomes "A/stylescript".
TEST(PrintCopyStyle, FontDeclarationFromTheViewerSettings) {
    struct Case {
        const char* font;
        uint32_t size;
        std::wstring declaration;
    } cases[] = {
        {"Tahoma", 95, L"font-family:Tahoma; font-size: 9.5pt;"},
        {"Tahoma", 0, L"font-family:Tahoma; font-size: 10.5pt;"},
        {"Meiryo", 120, L"font-family:Meiryo; font-size: 12.0pt;"},
        {"", 105, L"font-family:Tahoma; font-size: 10.5pt;"},
        {"A}</style><script>", 105, L"font-family:A/stylescript; font-size: 10.5pt;"},
    };
    for (const Case& c : cases) {
        PrintHeaderSettings settings{};
        strcpy(settings.fontName, c.font);
        settings.fontSize = c.size;
        EXPECT_EQ(PrintCopyStyle(&settings),
                  L"<style>\r\n._pmh{text-align:left;padding-left:2em;text-indent:-2em;" +
                      c.declaration + L"}\r\n</style>\r\n")
            << c.font;
    }
    // With no settings the rule keeps only its layout properties and no font declaration.
    EXPECT_EQ(PrintCopyStyle(nullptr),
              L"<style>\r\n._pmh{text-align:left;padding-left:2em;text-indent:-2em;}\r\n"
              L"</style>\r\n");
}

// The header comes first as divs, its last line ending in <br>, then \r\n and the document as
// given. After that come <br><hr> and one div per attachment line, with the last attachment div
// left open.
TEST(BuildPrintCopy, HeaderDocumentAndListInOrderNeverCut) {
    PrintCopyParts parts;
    parts.header = "To: a  b\r\nSubject: <x>";
    parts.attachments = "a.txt\r\nb.png";
    parts.documentHtml = L"<html><body>BODY</body></html>";
    const std::wstring copy = BuildPrintCopy(parts);
    EXPECT_EQ(copy, L"\xFEFF" + PrintCopyStyle(nullptr) +
                        L"<div class=\"_pmh\">To: a &nbsp;b</div><div class=\"_pmh\">Subject: "
                        L"&lt;x&gt;<br></div>\r\n<html><body>BODY</body></html>"
                        L"<br><hr><div class=\"_pmh\">a.txt</div><div class=\"_pmh\">b.png");

    // Short lines and runs of blanks grow far beyond the bytes they came from; a long body
    // still arrives whole behind them.
    PrintCopyParts big;
    // The check that the copy exceeds four wide characters per header byte plus the whole document
    // shows that the output is not capped at a multiple of its input, and the body's end must
    // still be found.
    for (int i = 0; i < 2000; ++i) big.header += "\r\n      ";
    big.documentHtml = L"<html><body>" + std::wstring(300000, L'x') + L"END</body></html>";
    const std::wstring bigCopy = BuildPrintCopy(big);
    EXPECT_NE(bigCopy.find(L"xEND</body></html>"), std::wstring::npos);
    EXPECT_GT(bigCopy.size(), big.header.size() * 4 + big.documentHtml.size());

    // With no header and no attachments, only the mark, the style and the document remain, without
    // <br> or <hr>.
    PrintCopyParts bodyOnly;
    bodyOnly.documentHtml = L"<p>b</p>";
    EXPECT_EQ(BuildPrintCopy(bodyOnly), L"\xFEFF" + PrintCopyStyle(nullptr) + L"<p>b</p>");
}

// Only file URLs, with the scheme in any case, and plain paths give a path, with "$$$.htm"
// appended and blanks kept. Other schemes, and paths of more than 259 characters, give an empty
// string.
TEST(PrintCopyPathOf, ShownDocumentWithSuffix) {
    struct Case {
        std::wstring url;
        std::string path;
    } cases[] = {
        {L"file:///C:/T/HtmlEditTemp12.html", "C:/T/HtmlEditTemp12.html$$$.htm"},
        {L"FILE:///C:/T/a.html", "C:/T/a.html$$$.htm"},
        {L"C:\\T\\a.html", "C:\\T\\a.html$$$.htm"},
        {L"file:///C:/T/a b.html", "C:/T/a b.html$$$.htm"},
        {L"about:blank", ""},
        {L"http://example.com/a.html", ""},
        {L"file:///C:/" + std::wstring(300, L'a'), ""},  // beyond 259 characters
    };
    for (const Case& c : cases) EXPECT_EQ(PrintCopyPathOf(c.url), c.path);
    // A character outside ASCII is written in the path as the code page's bytes.
    EXPECT_EQ(PrintCopyPathOf(L"file:///C:/T/\u3042.html"), "C:/T/\x82\xA0.html$$$.htm");
}

// ReadHostText copies up to a terminator found within the limit. It returns false on a null
// pointer, on memory it cannot read, and when no terminator turns up within the limit, in which
// case out is left empty.
TEST(ReadHostText, StopsAtTheTerminatorTheLimitOrUnreadableMemory) {
    std::string out;
    EXPECT_TRUE(ReadHostText("To: a", kHostTextLimit, &out));
    EXPECT_EQ(out, "To: a");
    EXPECT_FALSE(ReadHostText(nullptr, kHostTextLimit, &out));
    EXPECT_FALSE(ReadHostText("abcdef", 4, &out));  // no terminator within the limit
    EXPECT_TRUE(out.empty());

    // A text that runs up to a page no one may read: never read past its last byte.
    SYSTEM_INFO info;
    // Two pages are committed and the second is made inaccessible, so the eight bytes placed at
    // the end of the first run straight up to it.
    GetSystemInfo(&info);
    char* pages = static_cast<char*>(
        VirtualAlloc(nullptr, info.dwPageSize * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
    char* text = pages + info.dwPageSize - 8;
    memset(text, 'x', 8);  // no terminator before the locked page
    // With no terminator the read reaches the locked page and is expected to return false.
    EXPECT_FALSE(ReadHostText(text, kHostTextLimit, &out));
    // A terminator in the last byte lets the read stop before the locked page.
    text[7] = 0;
    EXPECT_TRUE(ReadHostText(text, kHostTextLimit, &out));
    EXPECT_EQ(out, "xxxxxxx");
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
