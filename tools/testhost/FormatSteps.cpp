/*
 * Drives an editor window the way a user would, through synthetic keys, toolbar clicks, the size
 * box's list and the hyperlink dialog, then judges the saved HTML for each result. FormatLikeAUser
 * types six lines at the end of the body, moves the caret up to the first of them and then down
 * one line per step, so each format lands on its own word; the typed words and the caret moves
 * must stay in step. Each step prints a format_ line from what the controls answered.
 * CheckFormattedHtml later matches one regular expression per step against the saved markup and
 * counts the steps not found. The helpers run on the calling thread and pump its messages between
 * inputs so the editor can act on them.
 */
#include "testhost/FormatSteps.h"

#include <commctrl.h>
#include <stdio.h>

#include <regex>

#include "testhost/ColourMenuShot.h"
#include "testhost/DialogDriver.h"
#include "testhost/EditWindowJob.h"
#include "testhost/KeyPress.h"

namespace {

constexpr int kToolbarId = 100;
constexpr UINT kBoldButton = 42203;
constexpr UINT kBulletButton = 42207;
constexpr UINT kLinkButton = 42212;
constexpr int kSizeBoxId = 101;
constexpr int kUrlEdit = 3000;
constexpr int kSize18 = 4;          // the size box's "18": HTML size 5
constexpr char kRedMnemonic = '9';  // text colour 09, red
constexpr wchar_t kLinkAddress[] = L"https://example.org/mail-link";

// EnumChildWindows callback: it stops the walk by returning FALSE at the first toolbar-class child
// whose control id is kToolbarId, storing that child through found. Children of any other class or
// id let the walk go on.
BOOL CALLBACK FindToolbar(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpW(name, TOOLBARCLASSNAMEW) == 0 && GetDlgCtrlID(window) == kToolbarId) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Null when the editor has no such toolbar; ClickButton then returns false, so each toolbar step
// reports 0 instead of crashing.
HWND Toolbar(HWND editor) {
    HWND toolbar = nullptr;
    EnumChildWindows(editor, FindToolbar, reinterpret_cast<LPARAM>(&toolbar));
    return toolbar;
}

// A click on a toolbar button: pressed and released over its middle.
bool ClickButton(HWND toolbar, UINT command) {
    RECT button{};
    // TB_GETRECT takes the command id and answers zero when the toolbar has no button for it,
    // which counts as a failed click.
    if (!toolbar || !SendMessageW(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&button)))
        return false;
    // The button's centre in toolbar client coordinates; for example, left 40, right 63, top 2 and
    // bottom 24 give the point (51, 13).
    const LPARAM at =
        MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    // Posted in order, so the toolbar sees the press before the release; the pump that follows
    // gives the editor time to carry out the command.
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, at);
    PumpFor(400);
    return true;
}

// Selects the line under the caret: Home, then Shift+End.
void SelectLine() {
    PressKey(VK_HOME);
    PressKey(VK_END, 1, {VK_SHIFT});
}

void Report(const char* step, bool done) { printf("format_%s %d\n", step, done ? 1 : 0); }

}  // namespace

void FormatLikeAUser(const PmEditorFunctionTable* table, HWND hostWindow, HWND editorWindow,
                     const std::wstring& colourMenuShot,
                     const std::function<std::string()>& readBody) {
    HWND toolbar = Toolbar(editorWindow);
    SetForegroundWindow(hostWindow);
    SetFocus(table->GetEngineWindow(editorWindow));
    PressKey(VK_END, 1, {VK_CONTROL});
    // Ctrl+End put the caret at the end of the body, so each word starts a new line and the caret
    // ends up after "itemtwo", the sixth line.
    for (const char* line : {"boldword", "redword", "bigword", "linkword", "itemone", "itemtwo"}) {
        PressKey(VK_RETURN);
        TypeKeys(line);
    }
    // Five lines up from "itemtwo" reaches "boldword". Each later step moves down one line, to
    // redword, bigword and linkword, and the list covers itemone and itemtwo.
    PressKey(VK_UP, 5);
    SelectLine();
    Report("bold", ClickButton(toolbar, kBoldButton));

    PressKey(VK_DOWN);
    SelectLine();
    Report("colour", ShootColourMenu(hostWindow, editorWindow, colourMenuShot, kRedMnemonic));

    PressKey(VK_DOWN);
    SelectLine();
    // Picked from the size box's list: the box tells its owner of the new choice.
    HWND sizeBox = GetDlgItem(toolbar, kSizeBoxId);
    // CB_SETCURSEL returns the new index, or CB_ERR when the list has no such entry, so equality
    // confirms the choice. Setting the selection in code sends no CBN_SELCHANGE, which is why the
    // WM_COMMAND is sent to the box's parent by hand.
    const bool sized = sizeBox && SendMessageW(sizeBox, CB_SETCURSEL, kSize18, 0) == kSize18;
    if (sized)
        SendMessageW(GetParent(sizeBox), WM_COMMAND, MAKEWPARAM(kSizeBoxId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(sizeBox));
    PumpFor(300);
    Report("size", sized);

    PressKey(VK_DOWN);
    SelectLine();
    {
        // The callback fills the dialog's address edit and answers IDOK. The driver is made before
        // the click and lives until the link step has been reported.
        DialogDriver driver(kUrlEdit, [](HWND dialog) {
            DialogDriver::SetControlText(dialog, kUrlEdit, kLinkAddress);
            return IDOK;
        });
        ClickButton(toolbar, kLinkButton);
        // Waits up to 10 seconds in 50 ms pumps. The DWORD subtraction stays correct across
        // GetTickCount's wrap.
        const DWORD start = GetTickCount();
        while (!driver.Done() && GetTickCount() - start < 10000) PumpFor(50);
        PumpFor(300);
        Report("link", driver.Done());
    }

    PressKey(VK_DOWN);
    PressKey(VK_HOME);
    // From Home on itemone, Shift+Down and then Shift+End stretch the selection over both item
    // lines, so the bullet applies to both.
    PressKey(VK_DOWN, 1, {VK_SHIFT});
    PressKey(VK_END, 1, {VK_SHIFT});
    Report("list", ClickButton(toolbar, kBulletButton));

    // A word typed and taken back: one undo step.
    PressKey(VK_END);
    // The leading space keeps the word apart from "itemtwo", so the body search finds it as typed.
    TypeKeys(" undoneword");
    // The word must show before the undo. Otherwise a typing failure would look the same as a
    // working undo.
    const bool typed = readBody().find("undoneword") != std::string::npos;
    PressKey('Z', 1, {VK_CONTROL});
    Report("undo", typed && readBody().find("undoneword") == std::string::npos);
}

int CheckFormattedHtml(const std::string& html) {
    // Case-insensitive, so upper-case or lower-case tags and style values both match.
    const auto icase = std::regex::ECMAScript | std::regex::icase;
    // Each check pairs a step with the markup its formatting leaves and whether that markup should
    // be there. The bold, colour and size patterns accept both the attribute form and the inline
    // style form.
    const struct {
        const char* step;
        std::regex shows;
        bool present;
    } checks[] = {
        {"bold",
         std::regex(R"(<(b|strong)>boldword<|font-weight:\s*(bold|700)[^>]*>boldword<)", icase),
         true},
        {"colour",
         std::regex(R"((color="?#ff0000"?|color:\s*(#ff0000|rgb\(255,\s*0,\s*0\)))[^>]*>redword<)",
                    icase),
         true},
        {"size",
         std::regex(R"((size="?5"?|font-size:\s*(x-large|18pt|24px))[^>]*>bigword<)", icase), true},
        {"link", std::regex(R"(<a href="https://example\.org/mail-link"[^>]*>linkword</a>)", icase),
         true},
        {"list", std::regex(R"(<ul[^>]*>\s*<li[^>]*>itemone\s*</li>\s*<li[^>]*>itemtwo)", icase),
         true},
        {"undo", std::regex("undoneword", icase), false},
    };
    int missing = 0;
    for (const auto& check : checks) {
        // found is true when the search result equals present, so for "undo" it is true only when
        // the word is absent.
        const bool found = std::regex_search(html, check.shows) == check.present;
        printf("formatted_%s %s\n", check.step, found ? "yes" : "no");
        if (!found) ++missing;
    }
    // 0 when every step shows; for example, 1 when only the link is missing.
    return missing;
}
