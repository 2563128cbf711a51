// What the display shows of the view with a document in it.
#include <gtest/gtest.h>

#include "IeViewHarness.h"
#include "testhost/WindowShot.h"

using ieview_test::IeEditor;

namespace {

TEST(IeViewShot, DocumentIsPainted) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml(
        "<html><body style='margin:0;background:#fff'>"
        "<div style='background:#d02020;height:80px'></div>"
        "<div style='background:#2040c0;height:80px'></div>"
        "<p style='font:24px sans-serif;color:#208020'>Orvane mail, IE engine view</p>"
        "</body></html>"));
    HWND view = editor.View()->Window();
    // Frames arrive a little after the load.
    EXPECT_TRUE(ieview_test::PumpUntil([&] { return CountWindowColours(view) >= 4; }, 10000))
        << CountWindowColours(view);
    EXPECT_EQ(SaveWindowShot(view, L"ieview-shot.png"), S_OK);
}

}  // namespace
