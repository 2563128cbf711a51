// The editing area's context menu: item states from the selection and the clipboard, and what
// a choice does.
#include <gtest/gtest.h>

#include "IeViewHarness.h"
#include "TestDataObject.h"
#include "engine/ContextMenu.h"
#include "engine/DocHostUIHandler.h"

using ieview_test::IeEditor;

namespace {

enum class Clip { kEmpty, kText, kFiles };

// The editor window owns the clipboard. It is emptied first, so kEmpty leaves no format at all.
// The ASSERT only ends this helper, not the test.
void PutClipboard(HWND owner, Clip content) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    if (content == Clip::kText)
        SetClipboardData(CF_UNICODETEXT, ieview_test::MakeUnicodeText(L"t"));
    if (content == Clip::kFiles)
        SetClipboardData(CF_HDROP, ieview_test::MakeDropFiles({L"C:\\mail\\a.txt"}));
    CloseClipboard();
}

// Items are looked up by command id, not by position.
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

void SelectWord(IeEditor& editor, const wchar_t* word) {
    std::unique_ptr<pmv::TextRange> range;
    ASSERT_EQ(editor.Document()->CreateRange(&range), S_OK);
    bool found = false;
    ASSERT_EQ(range->FindText(word, false, &found), S_OK);
    ASSERT_EQ(range->Select(), S_OK);
}

// The expected states: cut and copy share one flag, and files is what BuildEditingContextMenu
// should report about the clipboard.
struct MenuCase {
    bool selection;
    Clip clipboard;
    bool cutCopyGreyed;
    bool pasteGreyed;
    bool files;
};

class ContextMenuStates : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenuStates, FollowSelectionAndClipboard) {
    const MenuCase& c = GetParam();
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>some words here</p></body></html>"));
    if (c.selection) SelectWord(editor, L"words");
    PutClipboard(editor.Editor().Handle(), c.clipboard);
    // files starts as the opposite of the expected value, so the check below proves the menu
    // builder wrote it.
    bool files = !c.files;
    HMENU menu = BuildEditingContextMenu(editor.View(), &files);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    EXPECT_EQ(Greyed(menu, kMenuCut), c.cutCopyGreyed);
    EXPECT_EQ(Greyed(menu, kMenuCopy), c.cutCopyGreyed);
    EXPECT_EQ(Greyed(menu, kMenuPaste), c.pasteGreyed);
    EXPECT_FALSE(Greyed(menu, kMenuSelectAll));
    EXPECT_FALSE(Greyed(menu, kMenuFont));
    EXPECT_EQ(files, c.files);
    DestroyMenu(menu);
}

// Cut and copy are grey exactly when nothing is selected, paste is grey only with an empty
// clipboard, and files is reported for CF_HDROP with or without a selection.
INSTANTIATE_TEST_SUITE_P(Cases, ContextMenuStates,
                         ::testing::Values(MenuCase{false, Clip::kEmpty, true, true, false},
                                           MenuCase{false, Clip::kText, true, false, false},
                                           MenuCase{true, Clip::kText, false, false, false},
                                           MenuCase{true, Clip::kFiles, false, false, true},
                                           MenuCase{false, Clip::kFiles, true, false, true}));

TEST(IeViewMenu, PasteWithFilesAsksTheHostInsteadOfPasting) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>keep</p></body></html>"));
    const std::wstring before = editor.BodyHtml();
    // The last argument marks the clipboard as holding files: the host is asked to attach them
    // instead, and the page is left unchanged.
    RunContextMenuChoice(editor.View(), kMenuPaste, true);
    ASSERT_EQ(editor.Host().Log().commands.size(), 1u);
    EXPECT_EQ(editor.Host().Log().commands[0], kHostAttachClipboardFiles);
    EXPECT_EQ(editor.BodyHtml(), before);
}

TEST(IeViewMenu, ChoicesRunTheirCommands) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>all of it</p></body></html>"));
    // Choice 0 is a cancelled menu and runs nothing.
    RunContextMenuChoice(editor.View(), 0, false);  // cancelled: nothing
    EXPECT_EQ(editor.View()->HasSelection(), 0);
    RunContextMenuChoice(editor.View(), kMenuSelectAll, false);
    EXPECT_EQ(editor.View()->HasSelection(), 1);
    // The font item is the editor's font command (command index 0).
    RunContextMenuChoice(editor.View(), kMenuFont, false);
    ASSERT_EQ(editor.Editor().Log().commands.size(), 1u);
    // The font item reaches the editor window as command 42200 and never reaches the host.
    EXPECT_EQ(editor.Editor().Log().commands[0], 42200u);
    EXPECT_TRUE(editor.Host().Log().commands.empty());
}

// The real right click: it reaches the UI handler, which tracks the menu; the test reads the
// menu's states while it is open and picks paste by its mnemonic.
struct OpenMenu {
    // pasteGreyed starts as true, so the test can pass only if the hook actually read a paste item
    // that is not grey.
    bool seen = false;
    bool cutGreyed = false;
    bool pasteGreyed = true;
};
OpenMenu* g_openMenu = nullptr;
HHOOK g_hook = nullptr;

// A hook on this thread's window calls that sees WM_INITMENUPOPUP as the menu opens. It reads the
// states once, guarded by seen, and then posts 'p' so the open menu picks paste by its mnemonic.
LRESULT CALLBACK WatchMenu(int code, WPARAM wParam, LPARAM lParam) {
    auto* call = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_openMenu != nullptr && call->message == WM_INITMENUPOPUP &&
        !g_openMenu->seen) {
        auto menu = reinterpret_cast<HMENU>(call->wParam);
        g_openMenu->seen = true;
        g_openMenu->cutGreyed = Greyed(menu, kMenuCut);
        g_openMenu->pasteGreyed = Greyed(menu, kMenuPaste);
        PostMessageW(call->hwnd, WM_CHAR, L'p', 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// EndMenu closes whatever menu is being tracked, so a menu the posted key did not close still
// ends.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

TEST(IeViewMenu, RightClickShowsTheMenuAndPasteOfFilesGoesToTheHost) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>right click here</p></body></html>"));
    PutClipboard(editor.Editor().Handle(), Clip::kFiles);
    OpenMenu seen;
    g_openMenu = &seen;
    g_hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchMenu, nullptr, GetCurrentThreadId());
    // A menu that never closes must not hold the test.
    const UINT_PTR guard = SetTimer(nullptr, 0, 5000, CloseMenu);
    HWND server = editor.View()->ServerWindow();
    // The menu is tracked inside the handling of these sent messages, so they return only after it
    // has closed. That is why the timer and the hook can be removed right after.
    SendMessageW(server, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 20));
    SendMessageW(server, WM_RBUTTONUP, 0, MAKELPARAM(30, 20));
    KillTimer(nullptr, guard);
    UnhookWindowsHookEx(g_hook);
    g_openMenu = nullptr;
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(seen.cutGreyed);
    EXPECT_FALSE(seen.pasteGreyed);
    // Choosing paste through the real menu with files on the clipboard leads to the same single
    // host command as RunContextMenuChoice does.
    ASSERT_EQ(editor.Host().Log().commands.size(), 1u);
    EXPECT_EQ(editor.Host().Log().commands[0], kHostAttachClipboardFiles);
}

}  // namespace
