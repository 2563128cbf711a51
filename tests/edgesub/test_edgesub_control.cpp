// Operations on the control itself and the process-wide settings that act on every load:
// position, zoom, focus, the ANSI navigation, the navigate-after text and the style sheet.
#include <gtest/gtest.h>

#include <string>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"

namespace edgesub_control {

using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpFor;
using edgesub_harness::PumpUntil;
using edgesub_harness::WriteFileBytes;

// Each test gets its own instance, created and destroyed with the fixture. SetUp stops the test if
// the control never became ready.
class Control : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(edge_.Ready()); }
    const PmEngineFunctionTable& T() { return edge_.T(); }
    PmEdgeHandle H() { return edge_.Handle(); }
    // The handle points at the library's CEdge object, so a test can read its fields and its
    // controller directly to see what an operation did.
    edgesub::CEdge* E() { return static_cast<edgesub::CEdge*>(H()); }
    EdgeInstance edge_;
};

TEST_F(Control, WindowPositionAndZoomReachTheControl) {
    // The arguments are x, y, width and height: 10 + 300 gives a right edge of 310, and 20 + 200
    // gives a bottom of 220.
    T().SetEdgeWindowPos(H(), 10, 20, 300, 200);
    RECT bounds{};
    ASSERT_TRUE(SUCCEEDED(E()->controller->GetBounds(&bounds)));
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 310);
    EXPECT_EQ(bounds.bottom, 220);
    BOOL visible = FALSE;
    E()->controller->GetIsVisible(&visible);
    EXPECT_TRUE(visible);
    // Zoom is given in percent and reaches the controller as a factor, so 150 becomes 1.5.
    T().SetZoom(H(), 150);
    double zoom = 0;
    E()->controller->GetZoomFactor(&zoom);
    EXPECT_DOUBLE_EQ(zoom, 1.5);
}

TEST_F(Control, MoveFocusHandsTheFocusToTheControl) {
    ASSERT_TRUE(edge_.Load("<html><body>focus</body></html>"));
    int before = edge_.Log().gotFocus;
    EXPECT_EQ(T().MoveFocus(H(), 0), 1);
    // Focus arrives asynchronously, so the test pumps messages until the focus counter in the log
    // rises.
    EXPECT_TRUE(PumpUntil([&] { return edge_.Log().gotFocus > before; }, 3000));
    EXPECT_EQ(T().SetFocusable(H(), 0), 1);
    EXPECT_EQ(E()->focusable, 0);
}

TEST_F(Control, NavigateTakesExtendedShiftJisPaths) {
    // "メール.html" in code page 932, and a character outside it as a 0x1A escape (U+00E9 é).
    const std::wstring wideName = L"メール\u00e9.html";
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(wideName.c_str()), "<html><body>sjis</body></html>"));
    std::string folder;
    // Narrowing each wide character keeps the path correct only because the scratch folder's path
    // is ASCII.
    for (wchar_t c : edge_.Folder()) folder.push_back(static_cast<char>(c));  // ASCII temp path
    std::string path = folder + "\x83\x81\x81\x5b\x83\x8b" + "\x1a\xe9\x80\x85" + ".html";
    int before = edge_.Log().navigationCompleted;
    // Navigate receives the narrow path and must turn it back into the same Unicode name under
    // which the file was written above.
    EXPECT_EQ(T().Navigate(H(), path.c_str()), 1);
    ASSERT_TRUE(PumpUntil([&] { return edge_.Log().navigationCompleted > before; }));
    PumpUntil([&] { return E()->scriptDone == 1; }, 3000);
    EXPECT_EQ(edge_.Eval(L"document.body.textContent"), L"sjis");
    // location.href is percent-encoded, so it is decoded before searching it for the wide file
    // name.
    EXPECT_NE(edge_.Eval(L"decodeURIComponent(location.href)").find(wideName), std::wstring::npos);
}

TEST_F(Control, NavigateAfterLetsEveryNavigationThrough) {
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(L"next.html"), "<html><body>next</body></html>"));
    ASSERT_TRUE(edge_.Load("<html><body><a id='b' href='next.html'>file</a></body></html>"));
    // With "next" set, a click on the link to next.html must still complete its navigation.
    EXPECT_EQ(T().NavigateAfter(H(), "next"), 1);
    int before = edge_.Log().navigationCompleted;
    edge_.Eval(L"document.getElementById('b').click()");
    EXPECT_TRUE(PumpUntil([&] { return edge_.Log().navigationCompleted > before; }));
    EXPECT_EQ(edge_.Eval(L"document.body.textContent"), L"next");
    EXPECT_EQ(T().NavigateAfter(H(), ""), 1);
    std::string longText(400, 'a');
    // A 400-character text is cut, so the stored copy holds 259 characters.
    EXPECT_EQ(T().NavigateAfter(H(), longText.c_str()), 1);
    EXPECT_EQ(strlen(E()->navigateAfter), 259u);
    // Clears the text so it does not reach later loads.
    T().NavigateAfter(H(), "");
}

TEST_F(Control, StyleSheetIsAddedToEveryLoadUntilDiscarded) {
    // The sheet spans CR LF and contains an escaped quote. Reading the pseudo-element's content
    // back as "it's" shows that the text reached the page intact.
    EXPECT_EQ(T().SetStyleSheet(L"p{color:rgb(4, 5, 6)}\r\np::after{content:'it\\'s'}"), 1);
    ASSERT_TRUE(edge_.Load("<html><head></head><body><p id='p'>styled</p></body></html>"));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return edge_.Eval(L"getComputedStyle(document.getElementById('p')).color") ==
                   L"rgb(4, 5, 6)";
        },
        3000));
    EXPECT_EQ(edge_.Eval(L"getComputedStyle(document.getElementById('p'), '::after').content"),
              L"\"it's\"");
    // A null sheet discards it. The next load uses another file name, so it is a fresh navigation.
    EXPECT_EQ(T().SetStyleSheet(nullptr), 1);
    ASSERT_TRUE(
        edge_.Load("<html><head></head><body><p id='p'>plain</p></body></html>", L"p2.html"));
    // Gives a sheet that might still be added time to appear before the colour is read.
    PumpFor(300);
    // Black is the default colour, so any colour left over from the discarded sheet would differ.
    EXPECT_EQ(edge_.Eval(L"getComputedStyle(document.getElementById('p')).color"), L"rgb(0, 0, 0)");
    EXPECT_NE(T().GetLastApiLine(), 0) << "checkpoints were passed";
}

}  // namespace edgesub_control
