// What the view does with each completed document, and the document calls it offers.
#include <gtest/gtest.h>

#include "IeViewHarness.h"
#include "engine/DocHostUIHandler.h"
#include "process/Settings.h"
#include "platform/browser/ProgramStart.h"
#include "window/EditorWindowOps.h"

using ieview_test::IeEditor;

namespace {

constexpr char kMail[] =
    "<html><head><meta charset=utf-8></head><body><p id=a>Hello mail world</p>"
    "<p>second line</p></body></html>";

std::wstring DesignMode(IeEditor& editor) {
    std::wstring mode = L"<error>";
    if (editor.Document() != nullptr) editor.Document()->GetDesignMode(&mode);
    return mode;
}

TEST(IeViewDocument, ViewWindowsHaveTheEngineClasses) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    wchar_t name[64] = {};
    GetClassNameW(editor.View()->ServerWindow(), name, 64);
    EXPECT_STREQ(name, L"Internet Explorer_Server");
    EXPECT_EQ(GetParent(editor.View()->Window()), editor.Editor().Handle());
    EXPECT_TRUE(IsChild(editor.View()->Window(), editor.View()->ServerWindow()));
    // No document before the first navigation.
    EXPECT_EQ(editor.View()->GetDocument(), nullptr);
}

TEST(IeViewDocument, AboutBlankIsLeftAsItIs) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.Load(L"about:blank"));
    // Reading the design mode is a round trip to the page: every event the browser sent
    // before its answer, a late completion of the blank page included, has been handled when
    // it is back.
    EXPECT_EQ(DesignMode(editor), L"Off");
    EXPECT_EQ(editor.View()->UIHandler(), nullptr);
    EXPECT_FALSE(editor.Record().documentReady);
    // No timer was started on the editor window: killing one that runs would answer TRUE.
    EXPECT_FALSE(KillTimer(editor.Record().window, kTimerToolbarRefresh));
    EXPECT_FALSE(KillTimer(editor.Record().window, kTimerImageCheck));
}

TEST(IeViewDocument, MailDocumentBecomesEditableWithHandlerAndTimers) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml(kMail));
    EXPECT_EQ(DesignMode(editor), L"On");
    EXPECT_NE(editor.View()->UIHandler(), nullptr);
    EXPECT_TRUE(editor.Record().documentReady);
    EXPECT_TRUE(KillTimer(editor.Record().window, kTimerToolbarRefresh));
    EXPECT_TRUE(KillTimer(editor.Record().window, kTimerImageCheck));
    // A second document keeps the same handler.
    CDocHostUIHandler* first = editor.View()->UIHandler();
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>next</p></body></html>", L"next.html"));
    EXPECT_EQ(editor.View()->UIHandler(), first);
    EXPECT_EQ(DesignMode(editor), L"On");
}

TEST(IeViewDocument, BodyOnlyDocumentIsNotEditable) {
    IeEditor editor(true);
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml(kMail, L"bodyonly.html"));
    EXPECT_EQ(DesignMode(editor), L"Off");
    EXPECT_TRUE(editor.Record().documentReady);
    EXPECT_FALSE(KillTimer(editor.Record().window, kTimerImageCheck));
    // Its right click keeps the document's own menu.
    ASSERT_NE(editor.View()->UIHandler(), nullptr);
    POINT at{10, 10};
    EXPECT_EQ(editor.View()->UIHandler()->ShowContextMenu(0, &at, nullptr, nullptr), S_FALSE);
}

TEST(IeViewDocument, PendingTextIsWrittenIntoTheBlankPageMeantForIt) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    editor.Record().pendingHtml = std::wstring(L"<p id=m>kept in memory</p>");
    ASSERT_TRUE(editor.Load(L"about:blank"));
    EXPECT_FALSE(editor.Record().pendingHtml.has_value());
    EXPECT_NE(editor.BodyHtml().find(L"kept in memory"), std::wstring::npos) << editor.BodyHtml();
    EXPECT_EQ(DesignMode(editor), L"On");
}

TEST(IeViewDocument, TextRangeFindsSelectsAndReportsSelectionKinds) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(
        editor.LoadHtml("<html><body><p>Hello <b>mail</b> world</p><p><img id=i src=x.png width=40 "
                        "height=20></p></body></html>"));
    pmv::Document* document = editor.Document();
    ASSERT_NE(document, nullptr);
    std::unique_ptr<pmv::TextRange> range;
    ASSERT_EQ(document->CreateRange(&range), S_OK);
    bool found = false;
    // Across element boundaries and without regard to case.
    EXPECT_EQ(range->FindText(L"MAIL WOR", false, &found), S_OK);
    EXPECT_TRUE(found);
    std::wstring text;
    ASSERT_EQ(range->GetText(&text), S_OK);
    EXPECT_EQ(text, L"mail wor");
    EXPECT_EQ(range->FindText(L"MAIL WOR", true, &found), S_FALSE);
    EXPECT_FALSE(found);
    EXPECT_EQ(editor.View()->HasSelection(), 0);
    ASSERT_EQ(range->Select(), S_OK);
    std::wstring type;
    ASSERT_EQ(document->GetSelectionType(&type), S_OK);
    EXPECT_EQ(type, L"Text");
    EXPECT_EQ(editor.View()->HasSelection(), 1);
    EXPECT_EQ(range->ScrollIntoView(true), S_OK);
    // A range of an earlier document no longer answers.
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>other</p></body></html>", L"other.html"));
    EXPECT_EQ(range->GetText(&text), E_ACCESSDENIED);
}

TEST(IeViewDocument, CommandQueriesAndUnknownCommands) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p><b>bold</b> plain</p></body></html>"));
    pmv::Document* document = editor.Document();
    ASSERT_NE(document, nullptr);
    std::unique_ptr<pmv::TextRange> range;
    ASSERT_EQ(document->CreateRange(&range), S_OK);
    bool found = false;
    ASSERT_EQ(range->FindText(L"bol", false, &found), S_OK);
    ASSERT_EQ(range->Select(), S_OK);
    VARIANT_BOOL state = VARIANT_FALSE;
    EXPECT_EQ(document->QueryCommandState(L"Bold", &state), S_OK);
    EXPECT_EQ(state, VARIANT_TRUE);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(document->QueryCommandEnabled(L"Italic", &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(document->QueryCommandState(L"NoSuchCommand", &state), E_INVALIDARG);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(document->ExecCommand(L"NoSuchCommand", false, nullptr, &result), E_INVALIDARG);
}

TEST(IeViewDocument, CaretLocationAndZoom) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml(
        "<html><body style='margin:0'><p style='margin:0;padding-left:100px;padding-top:50px'>"
        "x</p></body></html>"));
    POINT at{-1, -1};
    // The first question shows the hidden caret at the body's start.
    ASSERT_EQ(editor.View()->GetCaretLocation(&at), S_OK);
    EXPECT_GE(at.x, 95);
    EXPECT_GE(at.y, 45);
    ASSERT_EQ(editor.View()->OpticalZoom(200), S_OK);
    POINT zoomed{-1, -1};
    ASSERT_EQ(editor.View()->GetCaretLocation(&zoomed), S_OK);
    EXPECT_NEAR(zoomed.x, 2 * at.x, 4);
    EXPECT_NEAR(zoomed.y, 2 * at.y, 4);
    EXPECT_EQ(editor.View()->OpticalZoom(5), E_INVALIDARG);
}

// A caret with no box of its own (between two nodes) stands beside its neighbour, and text put
// in at the caret leaves the caret behind that text; a click at either place keeps the caret
// where it is.
TEST(IeViewDocument, CaretLocationBesideNodesAndAfterInsertedText) {
    const struct {
        const char* html;
        const wchar_t* inserted;  // put in at the caret first, when given
        int minX, maxX, minY;
    } cases[] = {
        {"<html><body style='margin:0'><span style='display:inline-block;width:120px;"
         "height:30px;margin-left:60px;margin-top:40px'></span></body></html>",
         nullptr, 55, 70, 35},
        {"<html><body style='margin:0;padding-top:40px'>\n<p style='margin:0'>x</p></body></html>",
         L"ABCDEFGHIJ", 40, 400, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        IeEditor editor;
        ASSERT_TRUE(editor.Ready());
        ASSERT_TRUE(editor.LoadHtml(c.html));
        POINT at{-1, -1};
        ASSERT_EQ(editor.View()->GetCaretLocation(&at), S_OK);
        if (c.inserted) {
            ASSERT_EQ(editor.Document()->InsertTextAtCaret(c.inserted), S_OK);
            ASSERT_EQ(editor.View()->GetCaretLocation(&at), S_OK);
        }
        EXPECT_GE(at.x, c.minX);
        EXPECT_LE(at.x, c.maxX);
        EXPECT_GE(at.y, c.minY);
    }
}

// A click sent to the view is over when the message returns, as in a window that handles its
// own input: the next document call already finds the caret where the click put it.
TEST(IeViewDocument, DocumentCallsSeeAClickJustSent) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(
        editor.LoadHtml("<html><body style='margin:0;font:16px monospace'>"
                        "<p style='margin:0'>0123456789012345678901234567890123456789</p>"
                        "<p style='margin:20px 0 0 0'>second line of text</p></body></html>"));
    HWND server = editor.View()->ServerWindow();
    const struct { int x, y; } clicks[] = {{250, 48}, {20, 8}, {200, 8}, {60, 48}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SendMessageW(server, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageW(server, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        POINT at{-1, -1};
        ASSERT_EQ(editor.View()->GetCaretLocation(&at), S_OK);
        // Within a character of the click, on its line (or at the end of the second, shorter
        // line when the click is past it).
        if (c.x < 150 || c.y < 20) {
            EXPECT_NEAR(at.x, c.x, 12);
        }
        EXPECT_NEAR(at.y, c.y < 20 ? 0 : 36, 10);
    }
}

}  // namespace

namespace {

TEST(IeViewDocument, PrintGoesToAPdfBesideTheProfile) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml(kMail, L"print.html"));
    ASSERT_EQ(editor.View()->Print(false), S_OK);
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"PmHtmlEditView\\" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetCurrentThreadId()) + L"\\print.pdf";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char head[5] = {};
    DWORD read = 0;
    ReadFile(file, head, 4, &read, nullptr);
    CloseHandle(file);
    EXPECT_STREQ(head, "%PDF");
}

TEST(IeViewDocument, BusyWhileLoading) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    EXPECT_FALSE(editor.View()->IsBusy());
    const std::wstring path = ieview_test::WriteDocument(L"busy.html", kMail);
    ASSERT_EQ(editor.View()->Navigate(path.c_str()), S_OK);
    EXPECT_TRUE(editor.View()->IsBusy());
    EXPECT_TRUE(ieview_test::PumpUntil([&] { return !editor.View()->IsBusy(); }));
    EXPECT_TRUE(ieview_test::PumpUntil([&] { return editor.Record().documentReady; }));
}

}  // namespace

namespace {

TEST(IeViewDocument, BrowserEndsWithTheLastView) {
    DWORD pid = 0;
    {
        IeEditor first;
        ASSERT_TRUE(first.Ready());
        pid = pmv::BrowserProcessId();
        ASSERT_NE(pid, 0u);
        {
            IeEditor second;
            ASSERT_TRUE(second.Ready());
            EXPECT_EQ(pmv::BrowserProcessId(), pid);  // one browser for the module's views
        }
        EXPECT_EQ(pmv::BrowserProcessId(), pid);
    }
    EXPECT_EQ(pmv::BrowserProcessId(), 0u);
    EXPECT_TRUE(ieview_test::PumpUntil([&] { return !pmb::UnixProcessAlive(pid); }, 10000));
}

// A user closes the last mail and opens the next one at once: the browser of the closed one is
// still ending in the background and holds its profile, and the new view must start all the same.
TEST(IeViewDocument, AViewMadeAsTheLastOneClosesStartsItsOwnBrowser) {
    {
        IeEditor last;
        ASSERT_TRUE(last.Ready());
        ASSERT_TRUE(last.LoadHtml("<html><body><p>closing</p></body></html>", L"closing.html"));
    }
    IeEditor next;
    ASSERT_TRUE(next.Ready()) << "no view while the previous browser was ending";
    ASSERT_TRUE(next.LoadHtml("<html><body><p>next mail</p></body></html>", L"next.html"));
    std::wstring body;
    ASSERT_HRESULT_SUCCEEDED(next.Document()->GetBodyInnerHtml(&body));
    EXPECT_EQ(body, L"<p>next mail</p>");
}

}  // namespace
