/*
 * Opens the editor toolbar's text colour drop-down by posting a click to its button, then lets a
 * 50 ms thread timer do the rest. The timer keeps firing inside the menu's modal loop, where it
 * finds the popup menu window, waits for it to paint, counts its items, saves a picture of the
 * host window, and then either ends the menu or types the pick key. Meanwhile the calling thread
 * pumps messages until the timer marks the shot done or the wait runs out. g_shot is the state the
 * two share, and each call resets it.
 */
#include "testhost/ColourMenuShot.h"

#include <commctrl.h>
#include <stdio.h>

#include "testhost/EditWindowJob.h"
#include "testhost/WindowShot.h"

namespace {

constexpr int kToolbarId = 100;
constexpr UINT kTextColourButton = 42221;
constexpr DWORD kMenuWaitMs = 5000;

// start is when the call began, for the timer's give-up; openSince stays 0 until the popup is
// first seen visible.
struct MenuShot {
    HWND host = nullptr;
    std::wstring path;
    DWORD start = 0;
    DWORD openSince = 0;
    bool done = false;     // the menu was open and handled
    bool written = false;  // and pictured
    int items = -1;
    char pick = 0;
};
MenuShot g_shot;

BOOL CALLBACK FindToolbar(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpW(name, TOOLBARCLASSNAMEW) == 0 && GetDlgCtrlID(window) == kToolbarId) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the menu's own message loop once the menu is open.
void CALLBACK OnMenuTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    const DWORD now = GetTickCount();
    if (!popup || !IsWindowVisible(popup)) {
        // Without a visible popup, the timer stops itself after kMenuWaitMs; the caller's loop
        // then ends a second later and prints colour_menu_open 0.
        if (now - g_shot.start > kMenuWaitMs) KillTimer(nullptr, timer);
        return;
    }
    if (!g_shot.openSince) {
        g_shot.openSince = now;  // let it paint first
        return;
    }
    // At 50 ms ticks this leaves at least 400 ms between first sighting and the picture: seen at
    // tick 1000, pictured at 1400 or later.
    if (now - g_shot.openSince < 400) return;
    KillTimer(nullptr, timer);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    // items stays -1 when the popup yields no menu handle, so the caller prints colour_menu_open 0
    // even though done is set.
    g_shot.items = menu ? GetMenuItemCount(menu) : -1;
    g_shot.written = !g_shot.path.empty() && SUCCEEDED(SaveWindowShot(g_shot.host, g_shot.path));
    g_shot.done = true;
    if (!g_shot.pick) {
        EndMenu();
        return;
    }
    // The key goes through the input queue to the menu's loop, which asks the owner for the
    // owner-drawn item of that character (WM_MENUCHAR).
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_KEYBOARD;
    press[0].ki.wVk = press[1].ki.wVk = static_cast<WORD>(g_shot.pick);
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, press, sizeof press[0]);
}

}  // namespace

bool ShootColourMenu(HWND hostWindow, HWND editorWindow, const std::wstring& pngPath, char pick) {
    HWND toolbar = nullptr;
    EnumChildWindows(editorWindow, FindToolbar, reinterpret_cast<LPARAM>(&toolbar));
    RECT button{};
    if (!toolbar ||
        !SendMessageW(toolbar, TB_GETRECT, kTextColourButton, reinterpret_cast<LPARAM>(&button))) {
        printf("colour_menu_open 0\n");
        return false;
    }
    g_shot = MenuShot{hostWindow, pngPath, GetTickCount()};
    g_shot.pick = pick;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnMenuTimer);
    // The button's centre, in toolbar client coordinates as TB_GETRECT gives them, which is what
    // the posted mouse messages expect.
    const LPARAM at =
        MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, at);
    const DWORD start = GetTickCount();
    while (!g_shot.done && GetTickCount() - start < kMenuWaitMs + 1000) PumpFor(50);
    KillTimer(nullptr, timer);
    printf("colour_menu_open %d\n", g_shot.items >= 0 ? 1 : 0);
    if (g_shot.items >= 0) printf("colour_menu_items %d\n", g_shot.items);
    return g_shot.done && (g_shot.path.empty() || g_shot.written);
}
