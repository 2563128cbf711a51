/*
 * Checks the message-box helpers under a MessageBoxWatcher that records each box and answers it
 * with a chosen button. TextMessageBox must show its narrow text converted to wide, show the
 * system's default caption whatever caption it is given, and return the button pressed.
 * ShowDiagnostic must format its arguments into one topmost error box owned by the active window.
 * The watcher must time out when no box comes and must also catch boxes shown by other threads.
 * The bounded formatters must cut their output, keep a terminator and report kBoundedCut.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "testhost/MessageBoxWatcher.h"
#include "text/BoundedFormat.h"
#include "text/DiagnosticBox.h"

namespace {

TEST(TextMessageBox, ShowsTheTextAsTheUserReadsItWithoutACaption) {
    MessageBoxWatcher boxes;
    // A box with a null caption gives the system's default caption to compare against.
    EXPECT_EQ(MessageBoxW(nullptr, L"reference", nullptr, MB_OK), IDOK);
    // "日本語 €" in extended Shift_JIS, the euro sign as an escape.
    EXPECT_EQ(
        TextMessageBox(nullptr, "\x93\xFA\x96\x7B\x8C\xEA \x1A\xAC\xA0\x85", "ignored", MB_OK),
        IDOK);
    std::vector<SeenMessageBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, L"日本語 €");
    EXPECT_EQ(seen[1].caption, seen[0].caption);  // the system's caption for none
}

TEST(TextMessageBox, ReturnsTheButtonPressed) {
    // The watcher answers IDNO until SetAnswer changes its reply.
    MessageBoxWatcher boxes(IDNO);
    EXPECT_EQ(TextMessageBox(nullptr, "yes or no", nullptr, MB_YESNO), IDNO);
    boxes.SetAnswer(IDYES);
    EXPECT_EQ(TextMessageBox(nullptr, "yes or no", nullptr, MB_YESNO), IDYES);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Seen()[0].pressed, IDNO);
}

TEST(ShowDiagnostic, IsASystemModalErrorBoxOwnedByTheActiveWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetActiveWindow(window);
    // The expected owner is whatever the system reports as active before the box appears.
    HWND active = GetActiveWindow();
    {
        MessageBoxWatcher boxes;
        // The %s argument is a narrow string, and the box shows it converted.
        ShowDiagnostic(L"%s(%u) LocalAllocでサイズ0を要求しました。処理を続行します。",
                       "\x83\x65\x83\x58\x83\x67.cpp", 7u);  // "テスト.cpp"
        std::vector<SeenMessageBox> seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text,
                  L"テスト.cpp(7) LocalAllocでサイズ0を要求しました。処理を続行します。");
        EXPECT_TRUE(seen[0].topmost);
        EXPECT_EQ(seen[0].icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32513)));  // IDI_ERROR
        EXPECT_EQ(seen[0].owner, active);
    }
    DestroyWindow(window);
}

TEST(MessageBoxWatcher, WaitingForABoxThatNeverComesTimesOut) {
    MessageBoxWatcher boxes;
    DWORD start = GetTickCount();
    EXPECT_FALSE(boxes.WaitFor(1, 200));
    // 150 rather than 200 allows for the coarse resolution of GetTickCount.
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_EQ(boxes.Count(), 0u);
}

DWORD WINAPI ShowBoxOnThisThread(void*) {
    return MessageBoxW(nullptr, L"from a thread", L"t", MB_OK);
}

TEST(MessageBoxWatcher, AnswersBoxesOfOtherThreads) {
    MessageBoxWatcher boxes;
    HANDLE thread = CreateThread(nullptr, 0, ShowBoxOnThisThread, nullptr, 0, nullptr);
    ASSERT_TRUE(boxes.WaitFor(1));
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD result = 0;
    GetExitCodeThread(thread, &result);
    CloseHandle(thread);
    EXPECT_EQ(result, DWORD(IDOK));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"from a thread"});
    EXPECT_EQ(boxes.Seen()[0].caption, L"t");
}

TEST(BoundedFormat, CutResultsEndInAZero) {
    char narrow[8] = "";
    EXPECT_EQ(BoundedPrintf(narrow, sizeof narrow, "%s=%d", "ab", 42), S_OK);
    EXPECT_STREQ(narrow, "ab=42");
    // abcdef=42 needs 10 bytes with its terminator; the 8-byte buffer keeps the first 7 and
    // reports the cut.
    EXPECT_EQ(BoundedPrintf(narrow, sizeof narrow, "%s=%d", "abcdef", 42), kBoundedCut);
    EXPECT_STREQ(narrow, "abcdef=");
    // The buffer is already full, so appending changes nothing and is still reported as cut.
    EXPECT_EQ(BoundedCat(narrow, sizeof narrow, "x"), kBoundedCut);
    EXPECT_STREQ(narrow, "abcdef=");
    EXPECT_EQ(BoundedCopy(narrow, 4, "abcdef"), kBoundedCut);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(BoundedCat(narrow, sizeof narrow, "de"), S_OK);
    EXPECT_STREQ(narrow, "abcde");

    wchar_t wide[6] = L"";
    EXPECT_EQ(BoundedPrintfW(wide, 6, L"%s%d", L"\x65E5\x672C", 7), S_OK);  // %s is wide here
    EXPECT_STREQ(wide,
                 L"\x65E5\x672C"
                 L"7");
    EXPECT_EQ(BoundedCopyW(wide, 3, L"abcdef"), kBoundedCut);
    EXPECT_STREQ(wide, L"ab");
}

}  // namespace
