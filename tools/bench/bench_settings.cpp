// bench-settings: opening the editor's settings sheet (slot 18) until its first page has been
// painted, against opening a bare property sheet with one empty page the same way.
//   sheet_open_vs_dialog   the sheet's time over the bare sheet's (goal: at most 3)
// Each figure is the best of several openings after a first one that loads what both need.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <stdio.h>

#include <vector>

#include "BenchClock.h"
#include "testhost/TestHost.h"

namespace {

constexpr UINT kPainted = WM_APP + 0x51;
constexpr int kRepeats = 10;

struct Watch {
    HHOOK hook = nullptr;
    double end = 0;
};
Watch g_watch;

bool IsSheet(HWND window) {
    wchar_t name[16] = {};
    return window && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0 &&
           GetDlgItem(window, 0x3020) != nullptr;
}

// A page's first paint is followed by a message to its sheet, which arrives once the paint was
// dispatched; then the time is taken and the sheet cancelled.
LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        HWND parent = GetParent(msg->hwnd);
        if (msg->message == WM_PAINT && g_watch.end == 0 && IsSheet(parent)) {
            wchar_t name[16] = {};
            GetClassNameW(msg->hwnd, name, 16);
            if (lstrcmpW(name, L"#32770") == 0) PostMessageW(parent, kPainted, 0, 0);
        }
        if (msg->message == kPainted && g_watch.end == 0) {
            g_watch.end = bench::Now();
            PostMessageW(msg->hwnd, WM_COMMAND, IDCANCEL, 0);
        }
    }
    return CallNextHookEx(g_watch.hook, code, wParam, lParam);
}

template <typename Open>
double TimeToFirstPaint(Open open) {
    g_watch.end = 0;
    g_watch.hook = SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, GetCurrentThreadId());
    const double start = bench::Now();
    open();
    UnhookWindowsHookEx(g_watch.hook);
    return g_watch.end > 0 ? g_watch.end - start : -1;
}

INT_PTR CALLBACK EmptyPage(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// An empty page template of the settings pages' size.
std::vector<WORD> EmptyTemplate() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
    t->style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t->cx = 227;
    t->cy = 252;
    // menu, class and title are empty; a font size and name follow DS_SETFONT.
    words.push_back(9);
    for (const wchar_t* c = L"Tahoma";; ++c) {
        words.push_back(static_cast<WORD>(*c));
        if (!*c) break;
    }
    return words;
}

void OpenBareSheet(HWND owner) {
    static std::vector<WORD> dialog = EmptyTemplate();
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.pResource = reinterpret_cast<const DLGTEMPLATE*>(dialog.data());
    page.pfnDlgProc = EmptyPage;
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.pszCaption = L"bare";
    header.nPages = 1;
    header.ppsp = &page;
    PropertySheetW(&header);
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    TestHost host;
    if (!host.LoadEditor()) {
        printf("bench_error load\n");
        return 1;
    }
    const PmEditorFunctionTable* table = host.Entry();
    if (!table) {
        printf("bench_error entry\n");
        return 1;
    }
    HWND owner = host.ParentWindow();
    auto sheet = [&] { table->ShowSettingsDialog(owner); };
    auto bare = [&] { OpenBareSheet(owner); };
    TimeToFirstPaint(sheet);
    TimeToFirstPaint(bare);
    double bestSheet = 1e30, bestBare = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const double s = TimeToFirstPaint(sheet);
        const double b = TimeToFirstPaint(bare);
        if (s > 0 && s < bestSheet) bestSheet = s;
        if (b > 0 && b < bestBare) bestBare = b;
    }
    if (bestSheet >= 1e30 || bestBare >= 1e30) {
        printf("bench_error no paint seen\n");
        return 1;
    }
    printf("sheet_open_ms %.2f\n", bestSheet * 1000);
    printf("bare_sheet_open_ms %.2f\n", bestBare * 1000);
    printf("sheet_open_vs_dialog %.2f\n", bestSheet / bestBare);
    return 0;
}
