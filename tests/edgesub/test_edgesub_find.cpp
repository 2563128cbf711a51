// The find dialog of ProcessCommand: opened over the client's window, searching from the
// selection or from the top, closed by the user.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "EdgeHarness.h"

namespace edgesub_find {

using edgesub_harness::EdgeInstance;

struct DialogSeen {
    std::wstring caption;
    RECT editRect{};
    std::wstring topText;
};

// Plays the user: waits for the dialog, types text, presses the button, then Close.
void DriveFindDialog(const wchar_t* caption, const wchar_t* text, int button, DialogSeen* seen,
                     const std::function<int()>& busy) {
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && !dialog; ++i) {
        Sleep(50);
        dialog = FindWindowW(L"#32770", caption);
        // The dialog is shown once its controls exist and it has been initialised.
        if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
    }
    if (!dialog) return;
    wchar_t shown[64] = {};
    GetWindowTextW(dialog, shown, 64);
    seen->caption = shown;
    wchar_t top[64] = {};
    GetDlgItemTextW(dialog, 1002, top, 64);
    seen->topText = top;
    // As a user would, search once the dialog's own opening script is done (a search while
    // it runs only beeps).
    for (int i = 0; i < 250 && busy(); ++i) Sleep(20);
    SetDlgItemTextW(dialog, 1001, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    Sleep(1500);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

struct FindCase {
    int english;
    const wchar_t* caption;
    const wchar_t* topText;
};

class FindDialog : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindDialog, FindsFromTheTopAndStaysOpenUntilClosed) {
    const FindCase& c = GetParam();
    edgesub_harness::Library().entry(nullptr, nullptr, c.english);
    EdgeInstance edge;
    ASSERT_TRUE(edge.Ready());
    ASSERT_TRUE(
        edge.Load("<html><meta charset='utf-8'><body><p>one needle</p><p>two it's "
                  "\"q\"</p></body></html>"));
    const PmEngineFunctionTable& t = edge.T();
    edge.Eval(
        L"(() => {var r = document.createRange();r.selectNodeContents(document.body);"
        L"r.collapse(false);getSelection().removeAllRanges();getSelection().addRange(r);"
        L"return 1;})()");
    DialogSeen seen;
    PmEdgeHandle h = edge.Handle();
    std::thread user(DriveFindDialog, c.caption, L"it's \"q", 1002, &seen,
                     [&t, h] { return t.IsCommandExecuting(h); });
    EXPECT_EQ(t.ProcessCommand(edge.Handle(), 40013), 1);
    user.join();
    edgesub_harness::Library().entry(nullptr, nullptr, 0);
    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.topText, c.topText);
    // From the top: found although the selection stood at the end of the document.
    EXPECT_EQ(edge.Eval(L"String(getSelection())"), L"it's \"q");
    EXPECT_EQ(t.IsCommandExecuting(edge.Handle()), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FindDialog,
                         ::testing::Values(FindCase{0, L"検索", L"先頭から(&T)"},
                                           FindCase{1, L"Find", L"&Top"}));

}  // namespace edgesub_find
