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
    bool openingDone = false;
    bool searchDone = false;
    bool openAfterSearch = false;
};

// Polls cond from the user's thread until it holds; the deadline is only a safety net for a
// dialog or a search that never comes.
bool WaitFor(const std::function<bool()>& cond, DWORD deadlineMs = 60000) {
    const DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start >= deadlineMs) return false;
        Sleep(10);
    }
    return true;
}

// Plays the user: waits for the dialog, types text, presses the button, waits for the search
// to finish, then closes the dialog.
void DriveFindDialog(const wchar_t* caption, const wchar_t* text, int button, DialogSeen* seen,
                     const std::function<int()>& busy) {
    HWND dialog = nullptr;
    // The dialog is shown once its controls exist and it has been initialised.
    WaitFor([&] {
        dialog = FindWindowW(L"#32770", caption);
        return dialog && IsWindowVisible(dialog);
    });
    if (!dialog || !IsWindowVisible(dialog)) return;
    wchar_t shown[64] = {};
    GetWindowTextW(dialog, shown, 64);
    seen->caption = shown;
    wchar_t top[64] = {};
    GetDlgItemTextW(dialog, 1002, top, 64);
    seen->topText = top;
    // As a user would, search once the dialog's own opening script is done (a search while
    // it runs only beeps).
    seen->openingDone = WaitFor([&] { return !busy(); });
    SetDlgItemTextW(dialog, 1001, text);
    // The dialog's thread runs the press before SendMessage returns: the search has started
    // (the instance is busy) unless it was refused, and is over once the instance is idle.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    seen->searchDone = WaitFor([&] { return !busy(); });
    // A search leaves the dialog open for the next one.
    seen->openAfterSearch = IsWindow(dialog) && IsWindowVisible(dialog);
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
    EXPECT_TRUE(seen.openingDone) << "the dialog's opening script never finished";
    EXPECT_TRUE(seen.searchDone) << "the search never finished";
    EXPECT_TRUE(seen.openAfterSearch);
    // From the top: found although the selection stood at the end of the document.
    EXPECT_EQ(edge.Eval(L"String(getSelection())"), L"it's \"q");
    EXPECT_EQ(t.IsCommandExecuting(edge.Handle()), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FindDialog,
                         ::testing::Values(FindCase{0, L"検索", L"先頭から(&T)"},
                                           FindCase{1, L"Find", L"&Top"}));

}  // namespace edgesub_find
