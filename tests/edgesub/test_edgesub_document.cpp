// Document operations of the table against the real browser: each operation's effect is read
// back from the page over the protocol, independently of the library.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <string>

#include "EdgeHarness.h"
#include "testhost/MessageBoxWatcher.h"
#include "testhost/PrintDialogAnswer.h"

namespace edgesub_document {

using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpFor;
using edgesub_harness::PumpUntil;

// Takes ownership of the BSTR and frees it. A null result becomes "<null>", so a failed call shows
// up in the comparison.
std::wstring TakeBstr(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    return result;
}

// One instance is shared by every test of this suite and of the suite derived from it. SetUp
// reloads the page, so each test starts from the same document.
class Document : public ::testing::Test {
protected:
    static void SetUpTestSuite() { edge_ = new EdgeInstance; }
    static void TearDownTestSuite() {
        delete edge_;
        edge_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(edge_->Ready());
        ASSERT_TRUE(
            edge_->Load("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>"
                        "<p id='p'>abc def</p></body></html>"));
    }
    const PmEngineFunctionTable& T() { return edge_->T(); }
    PmEdgeHandle H() { return edge_->Handle(); }
    // Builds a script that selects offsets from..to inside the node given as a script expression.
    // Equal offsets give a caret. The script returns 1, so a script error fails the assert.
    void Select(const wchar_t* start, int from, int to) {
        std::wstring script = L"(() => {var t = " + std::wstring(start) +
                              L";var r = document.createRange();r.setStart(t," +
                              std::to_wstring(from) + L");r.setEnd(t," + std::to_wstring(to) +
                              L");var s = getSelection();s.removeAllRanges();s.addRange(r);"
                              L"return 1;})()";
        ASSERT_EQ(edge_->Eval(script), L"1");
    }
    static EdgeInstance* edge_;
};
EdgeInstance* Document::edge_ = nullptr;

TEST_F(Document, IsSelectingFollowsTheSelection) {
    edge_->Eval(L"getSelection().removeAllRanges()");
    EXPECT_EQ(T().IsSelecting(H()), 0);
    Select(L"document.getElementById('p').firstChild", 0, 1);
    EXPECT_EQ(T().IsSelecting(H()), 1);
}

TEST_F(Document, GetSelectionTextHandsOverTheJsonText) {
    Select(L"document.getElementById('p').firstChild", 0, 3);
    wchar_t buffer[16];
    wmemset(buffer, L'#', 16);
    // The text comes back as JSON text: "abc" including its quotes.
    ASSERT_EQ(T().GetSelectionText(H(), buffer, 16), 1);
    EXPECT_STREQ(buffer, L"\"abc\"");
    wchar_t small[4];
    // With room for 4, three characters and the terminator fit, leaving the opening quote and
    // "ab".
    ASSERT_EQ(T().GetSelectionText(H(), small, 4), 1);
    EXPECT_STREQ(small, L"\"ab");
    edge_->Eval(L"getSelection().removeAllRanges()");
    // With no selection, the call still succeeds and hands over the JSON text of the empty string.
    EXPECT_EQ(T().GetSelectionText(H(), buffer, 16), 1) << "the empty string's JSON text";
    EXPECT_STREQ(buffer, L"\"\"");
}

TEST_F(Document, BodyComesBackByteForByteWithEveryCharacterClass) {
    // The markup holds quotes, backslashes, CR LF, a tab, control characters, the line and
    // paragraph separators, CJK, an emoji outside the basic plane and entities. An escaping error
    // on either path would change the text.
    const std::wstring body =
        L"<p class=\"q\">it's \\ a \"test\"</p>\n<p>line two\r\nline three\ttab</p>"
        L"<p>\x01\x1f ctl \u2028\u2029 sep 日本語 é 😀 &amp; &lt;</p>";
    ASSERT_EQ(T().ReplaceBodyInnerHTML(H(), body.c_str()), 1);
    std::wstring back = TakeBstr(T().GetBodyInnerHTML(H()));
    // The document normalises CR LF to LF in markup; everything else must arrive unchanged.
    std::wstring expected = body;
    // Only the single CR LF in the input is replaced.
    expected.replace(expected.find(L"\r\n"), 2, L"\n");
    EXPECT_EQ(back, expected);
}

TEST_F(Document, DocumentSourceIsTheJsonTextOfTheWholeDocument) {
    std::wstring source = TakeBstr(T().GetDocumentSourceBSTR(H()));
    ASSERT_GT(source.size(), 2u);
    // The text starts with a quote followed by <html>, without the doctype the page was loaded
    // with, and it ends with a quote. Quotes inside the markup come back escaped as \".
    EXPECT_EQ(source.rfind(L"\"<html>", 0), 0u) << source.substr(0, 40).c_str();
    EXPECT_EQ(source.back(), L'"');
    EXPECT_NE(source.find(L"<p id=\\\"p\\\">abc def</p>"), std::wstring::npos);
}

TEST_F(Document, IsBusyIsZeroOnceLoaded) { EXPECT_EQ(T().IsBusy(H()), 0); }

TEST_F(Document, FormatCommandsFollowTheTable) {
    edge_->Eval(L"document.designMode='on'");
    Select(L"document.getElementById('p').firstChild", 0, 3);
    // Command 3 makes the selected "abc" bold. The markup is polled because the change arrives
    // asynchronously.
    ASSERT_EQ(T().ExecFormatCommand(H(), 3, nullptr), 1);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return edge_->Eval(L"document.body.innerHTML").find(L"<b>abc</b>") !=
                   std::wstring::npos;
        },
        3000));
    // Commands 16 and 20 return 0 here. Command 13 with a null value returns 0 because an image
    // needs its URL.
    EXPECT_EQ(T().ExecFormatCommand(H(), 16, nullptr), 0);
    EXPECT_EQ(T().ExecFormatCommand(H(), 20, nullptr), 0);
    EXPECT_EQ(T().ExecFormatCommand(H(), 13, nullptr), 0) << "an image needs its URL";
}

TEST_F(Document, LinkUrlWithEveryCharacterClassArrivesUnchanged) {
    edge_->Eval(L"document.designMode='on'");
    // Offsets 4 to 7 select "def".
    Select(L"document.getElementById('p').firstChild", 4, 7);
    const std::wstring url = L"http://example.invalid/a'b\"c\\d?x=1&y=\u65e5\u672c\ttab";
    // Command 12 turns the selection into a link whose href is the given value. The URL carries
    // quotes, a backslash, an ampersand, CJK and a tab, so any quoting error in the script would
    // show in the href.
    ASSERT_EQ(T().ExecFormatCommand(H(), 12, url.c_str()), 1);
    std::wstring href;
    PumpUntil(
        [&] {
            href = edge_->Eval(
                L"(() => {var a = document.querySelector('a');return a ? "
                L"a.getAttribute('href') : '';})()");
            return !href.empty();
        },
        3000);
    EXPECT_EQ(href, url);
}

TEST_F(Document, ExecCommandValueRunsNamedCommands) {
    edge_->Eval(L"document.designMode='on'");
    Select(L"document.getElementById('p').firstChild", 0, 3);
    // A family list with both kinds of quotes: a quote that broke the script would leave no font.
    ASSERT_EQ(T().ExecCommandValue(H(), L"FontName", L"\"MS ゴシック\", 'Noto Sans'"), 1);
    std::wstring face;
    PumpUntil(
        [&] {
            // Falls back to the body markup, so a failure message shows what came out instead of a
            // font element.
            face = edge_->Eval(
                L"(() => {var f = document.querySelector('font');return f ? "
                L"f.getAttribute('face') : document.body.innerHTML;})()");
            return face.find(L"Noto") != std::wstring::npos;
        },
        3000);
    EXPECT_NE(face.find(L"MS ゴシック"), std::wstring::npos) << face.c_str();
    EXPECT_NE(face.find(L"Noto Sans"), std::wstring::npos) << face.c_str();
    // A value of 262144 characters is refused with 0 instead of being run.
    std::wstring tooLong(262144, L'v');
    EXPECT_EQ(T().ExecCommandValue(H(), L"insertText", tooLong.c_str()), 0);
}

TEST_F(Document, InsertAtCaretPutsHtmlAndTextAtTheCaret) {
    edge_->Eval(L"document.designMode='on'");
    // Equal offsets 3 and 3 place the caret right after "abc".
    Select(L"document.getElementById('p').firstChild", 3, 3);
    // The CR LF inside the inserted HTML arrives as LF in the markup, as the check below expects.
    ASSERT_EQ(T().InsertHtmlAtCaret(H(), L"<i>X\r\n'Y'</i>"), 1);
    std::wstring inner;
    PumpUntil(
        [&] {
            inner = edge_->Eval(L"document.getElementById('p').innerHTML");
            return inner.find(L"<i>") != std::wstring::npos;
        },
        3000);
    EXPECT_EQ(inner.rfind(L"abc<i>X\n'Y'</i>", 0), 0u) << inner.c_str();
    // Text insertion keeps the markup characters as plain text, so they appear in textContent
    // rather than as an element.
    ASSERT_EQ(T().InsertTextAtCaret(H(), L"<q>\"z\""), 1);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return edge_->Eval(L"document.body.textContent").find(L"<q>\"z\"") !=
                   std::wstring::npos;
        },
        3000));
    edge_->Eval(L"document.designMode='off'");
}

TEST_F(Document, RestoreSelectionPutsACaretIntoTheBody) {
    edge_->Eval(L"getSelection().removeAllRanges()");
    // With no selection, the call still succeeds and leaves a single range anchored at the body.
    ASSERT_EQ(T().RestoreSelection(H()), 1);
    EXPECT_TRUE(PumpUntil([&] { return edge_->Eval(L"getSelection().rangeCount") == L"1"; }, 3000));
    EXPECT_EQ(edge_->Eval(L"getSelection().anchorNode === document.body"), L"true");
}

TEST_F(Document, FontFaceSizeDescribesTheSelection) {
    // The page sets the style itself, and the library then reads it back through the selection.
    ASSERT_EQ(
        edge_->Eval(L"(() => {document.getElementById('p').style.cssText = "
                    L"\"font-family:'Noto Sans';font-size:20px;font-weight:700\";return 1;})()"),
        L"1");
    Select(L"document.getElementById('p').firstChild", 0, 2);
    wchar_t buffer[256];
    ASSERT_EQ(T().GetFontFaceSize(H(), buffer, 256), 1);
    std::wstring text = buffer;
    EXPECT_EQ(text.front(), L'"');
    // The family keeps its quotes, escaped inside the JSON text. It is followed by the size, the
    // weight and two more fields, all separated by '|'.
    EXPECT_NE(text.find(L"\\\"Noto Sans\\\"|20px|700|normal|none"), std::wstring::npos)
        << text.c_str();
}

TEST_F(Document, ShowHideZeroEmptiesTheDocument) {
    // ShowHide 1 leaves the content in place, while ShowHide 0 empties the body.
    EXPECT_EQ(T().ShowHide(H(), 1), 1);
    EXPECT_NE(edge_->Eval(L"document.body.innerHTML").find(L"abc"), std::wstring::npos);
    EXPECT_EQ(T().ShowHide(H(), 0), 1);
    EXPECT_TRUE(PumpUntil([&] { return edge_->Eval(L"document.body.innerHTML").empty(); }, 3000));
}

TEST_F(Document, ViewerCommandsSelectAndCopy) {
    edge_->Eval(L"getSelection().removeAllRanges()");
    // 40008 selects all the text, 40440 removes the selection, 40006 succeeds, and an unknown
    // number returns 0.
    EXPECT_EQ(T().ProcessCommand(H(), 40008), 1);
    EXPECT_EQ(edge_->Eval(L"String(getSelection())"), L"abc def");
    EXPECT_EQ(T().ProcessCommand(H(), 40440), 1);
    EXPECT_EQ(edge_->Eval(L"getSelection().rangeCount"), L"0");
    EXPECT_EQ(T().ProcessCommand(H(), 40006), 1);
    EXPECT_EQ(T().ProcessCommand(H(), 12345), 0);
}

TEST_F(Document, PrintKeepsTheInstanceBusyUntilItCompletes) {
    // One watcher records every message box, and the other answers the print dialog, so the
    // command can finish without a user.
    MessageBoxWatcher boxes;
    PrintDialogAnswer printDialog;
    // While this command runs, IsCommandExecuting is 1 and GetFontFaceSize refuses with 0.
    ASSERT_EQ(T().ProcessCommand(H(), 40119), 1);
    EXPECT_EQ(T().IsCommandExecuting(H()), 1);
    wchar_t buffer[64];
    EXPECT_EQ(T().GetFontFaceSize(H(), buffer, 64), 0) << "busy";
    // A second command still returns 1 but shows the busy message box. Its text depends on the
    // language flag given to the entry.
    EXPECT_EQ(T().ProcessCommand(H(), 40006), 1);
    ASSERT_TRUE(boxes.WaitFor(1));
    EXPECT_EQ(boxes.Seen()[0].text, L"HTMLメール編集アドインは現在他のコマンドを実行中です。");
    EXPECT_EQ(boxes.Seen()[0].caption, L"HTMLメール編集アドイン");
    // Waits up to 30 seconds for the command to finish after the dialog was answered.
    EXPECT_TRUE(PumpUntil([&] { return T().IsCommandExecuting(H()) == 0; }, 30000));
    EXPECT_EQ(printDialog.answered(), 1) << "the page goes to the printer the dialog chose";
}

// Scrolling: a tall page, page percentage and smoothing as the viewer uses them.
class Scrolling : public Document {
protected:
    // A 5000-pixel page with no margin, so it can scroll far beyond one window height.
    void SetUp() override {
        ASSERT_TRUE(edge_->Ready());
        ASSERT_TRUE(
            edge_->Load("<!DOCTYPE html><html><body style='margin:0'>"
                        "<div style='height:5000px'>tall</div></body></html>"));
    }
    // pageYOffset can be fractional, so it is rounded before being compared.
    int ScrollY() { return _wtoi(edge_->Eval(L"Math.round(window.pageYOffset)").c_str()); }
    int Height() { return _wtoi(edge_->Eval(L"window.innerHeight").c_str()); }
};

TEST_F(Scrolling, NextPrevPageStopsAtBothEnds) {
    // With smooth scrolling off, each scroll is final at once, so the position can be read right
    // after the call.
    T().DisableSmoothScroll(1);
    T().SetPagePercent(90);
    // At the top, a page up returns 0 and does not move the page.
    EXPECT_EQ(T().NextPrevPage(H(), 0, 0), 0) << "at the top";
    EXPECT_EQ(ScrollY(), 0);
    // IsScrollUpable answers 1 here at the top and 0 at the bottom below.
    EXPECT_EQ(T().IsScrollUpable(H()), 1);
    // A page down moves 90% of the window height: with a 600-pixel window, that is 540.
    EXPECT_EQ(T().NextPrevPage(H(), 1, 1), 1);
    EXPECT_EQ(ScrollY(), Height() * 90 / 100);
    edge_->Eval(L"scrollTo(0, 100000)");
    EXPECT_EQ(T().IsScrollUpable(H()), 0);
    int bottom = ScrollY();
    EXPECT_EQ(T().NextPrevPage(H(), 1, 0), 0) << "at the bottom";
    EXPECT_EQ(ScrollY(), bottom);
    EXPECT_EQ(T().NextPrevPage(H(), 0, 0), 1);
    // 9/10 gives the same step as 90/100, so with 600 pixels the position becomes bottom - 540.
    EXPECT_EQ(ScrollY(), bottom - Height() * 9 / 10);
    T().DisableSmoothScroll(0);
}

TEST_F(Scrolling, PagePercentSetsTheStepOfPageDown) {
    T().SetPagePercent(50);
    // Bit 30: a repeated key scrolls without animation, so the position is final at once.
    ASSERT_EQ(T().SimulateInput(H(), 0x100, VK_NEXT, 1L << 30), 1);
    // At 50%, one key press moves half a window: with 600 pixels, to 300.
    EXPECT_TRUE(PumpUntil([&] { return ScrollY() == Height() / 2; }, 3000)) << ScrollY();
    T().SetPagePercent(5);  // clamped to 20
    ASSERT_EQ(T().SimulateInput(H(), 0x100, VK_NEXT, 1L << 30), 1);
    // The 5 became 20%, so with 600 pixels the next step is 120 and the position becomes 420.
    EXPECT_TRUE(PumpUntil([&] { return ScrollY() == Height() / 2 + Height() / 5; }, 3000))
        << ScrollY();
    // Home is sent without the repeat bit, so the test waits for the scroll to reach 0.
    ASSERT_EQ(T().SimulateInput(H(), 0x100, VK_HOME, 0), 1);
    EXPECT_TRUE(PumpUntil([&] { return ScrollY() == 0; }, 3000));
    // Of these calls, only key-down messages (0x100) for handled keys return 1. A key-up or a
    // letter key returns 0.
    EXPECT_EQ(T().SimulateInput(H(), 0x101, VK_NEXT, 0), 0) << "key-down only";
    EXPECT_EQ(T().SimulateInput(H(), 0x100, 'A', 0), 0);
    // Restores 90, the percentage the other scrolling test also uses.
    T().SetPagePercent(90);
}

}  // namespace edgesub_document
