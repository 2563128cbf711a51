// The toolbar strip's host window: a "STATIC" child of the editor window with this procedure in
// place of its own. It owns the colour menus, forwards what its toolbar reports to the editor
// window and paints the strip's left edge; its user data is the decoration toolbar.
#include "platform/Barrier.h"
#include "window/CommandTable.h"
#include "window/KeyAssign.h"
#include "window/ToolbarInternal.h"

namespace {

// The capacity of the notification's own szText buffer; lstrcpynW cuts a longer entry to fit.
constexpr UINT kTipTextCapacity = 80;

// The decoration toolbar that CreateToolbarHost stored; null after WM_DESTROY.
HWND DecorationOf(HWND host) {
    return reinterpret_cast<HWND>(GetWindowLongPtrW(host, GWLP_USERDATA));
}

// The host owns the owner-drawn colour menus; an item they do not claim goes to DefWindowProcW.
LRESULT OnHostMeasureItem(HWND host, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item && MeasureColourMenuItem(host, item)) return TRUE;
    return DefWindowProcW(host, WM_MEASUREITEM, wParam, lParam);
}

LRESULT OnHostDrawItem(HWND host, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item && DrawColourMenuItem(host, item)) return TRUE;
    return DefWindowProcW(host, WM_DRAWITEM, wParam, lParam);
}

// The tooltip of a button: the command's list name and the key assigned to it.
void AnswerTip(NMTTDISPINFOW* tip) {
    const UINT_PTR id = tip->hdr.idFrom;
    // Only command button ids get a tip; other ids and empty list entries show none.
    if (id < kCommandIdBase || id >= kCommandIdBase + kCommandCount) return;
    const std::wstring text =
        CommandListEntry(static_cast<unsigned>(id - kCommandIdBase), KeyNameSeparator::Spaces);
    if (text.empty()) return;
    lstrcpynW(tip->szText, text.c_str(), kTipTextCapacity);
    // The text is in the structure's own buffer, and a null hinst keeps lpszText from being read
    // as a resource id.
    tip->lpszText = tip->szText;
    tip->hinst = nullptr;
}

LRESULT OnHostNotify(HWND host, WPARAM wParam, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return 0;
    // Only the two colour-menu arrows post their command; every other drop-down returns
    // TBDDRET_NODEFAULT.
    if (header->code == TBN_DROPDOWN) {
        const int id = reinterpret_cast<NMTOOLBARW*>(lParam)->iItem;
        if (id == static_cast<int>(kCommandIdBase + kCmdTextColourMenu) ||
            id == static_cast<int>(kCommandIdBase + kCmdBackColourMenu)) {
            // Posted: the menu opens after the toolbar has finished with the click.
            PostMessageW(GetParent(host), WM_COMMAND, static_cast<WPARAM>(id), 0);
            return TBDDRET_DEFAULT;
        }
        return TBDDRET_NODEFAULT;
    }
    if (header->code == TTN_GETDISPINFOW) {
        AnswerTip(reinterpret_cast<NMTTDISPINFOW*>(lParam));
        return 0;
    }
    return DefWindowProcW(host, WM_NOTIFY, wParam, lParam);
}

// Sent on unchanged, so the editor window sees the original id, code and control handle in lParam.
LRESULT OnHostCommand(HWND host, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetParent(host), WM_COMMAND, wParam, lParam);
}

LRESULT OnHostMenuChar(HWND host, WPARAM wParam, LPARAM lParam) {
    // Only keys typed in a popup go to the colour menus; a zero result means the key matched
    // nothing there.
    if (HIWORD(wParam) & MF_POPUP) {
        const LRESULT picked = ColourMenuChar(host, static_cast<wchar_t>(LOWORD(wParam)),
                                              reinterpret_cast<HMENU>(lParam));
        if (picked) return picked;
    }
    return DefWindowProcW(host, WM_MENUCHAR, wParam, lParam);
}

// The decoration stays at the bottom of the z-order on the left edge and takes the host's new
// height from HIWORD(lParam).
LRESULT OnHostSize(HWND host, LPARAM lParam) {
    if (HWND decoration = DecorationOf(host)) {
        SetWindowPos(decoration, HWND_BOTTOM, 0, 0, kDecorationWidth, HIWORD(lParam),
                     SWP_NOACTIVATE);
    }
    return 0;
}

// Only the strip's left edge is the host's own: a shadow line, a highlight line, button face.
LRESULT OnHostPaint(HWND host) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(host, &paint);
    if (dc && paint.rcPaint.left < kDecorationWidth) {
        RECT edge = paint.rcPaint;
        if (edge.right > kDecorationWidth) edge.right = kDecorationWidth;
        RECT line = edge;
        line.top = 0;
        line.bottom = 1;
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        line.top = 1;
        line.bottom = 2;
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        // Rows 0 and 1 hold the two lines, so the button face fills from row 2 down.
        if (edge.top < 2) edge.top = 2;
        FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(host, &paint);
    return 0;
}

LRESULT OnHostDestroy(HWND host) {
    // The user data is cleared so that a later DecorationOf returns null.
    if (HWND decoration = DecorationOf(host)) DestroyWindow(decoration);
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
    return 0;
}

LRESULT CALLBACK ToolbarHostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message goes through barrier::Run with a zero default result. WM_ERASEBKGND returns 1
    // because WM_PAINT fills the host's own edge.
    return barrier::Run("ToolbarHostProc", LRESULT{}, [&]() -> LRESULT {
        switch (message) {
            case WM_MEASUREITEM: return OnHostMeasureItem(host, wParam, lParam);
            case WM_DRAWITEM: return OnHostDrawItem(host, wParam, lParam);
            case WM_NOTIFY: return OnHostNotify(host, wParam, lParam);
            case WM_COMMAND: return OnHostCommand(host, wParam, lParam);
            case WM_MENUCHAR: return OnHostMenuChar(host, wParam, lParam);
            case WM_SIZE: return OnHostSize(host, lParam);
            case WM_PAINT: return OnHostPaint(host);
            case WM_ERASEBKGND: return 1;
            case WM_DESTROY: return OnHostDestroy(host);
            default: return DefWindowProcW(host, message, wParam, lParam);
        }
    });
}

}  // namespace

// A STATIC window whose procedure is replaced after creation. The decoration toolbar starts
// kDecorationWidth wide with no height, and WM_SIZE gives it the host's height. If it cannot be
// made, the user data is null and WM_SIZE and WM_DESTROY skip it.
HWND CreateToolbarHost(HWND editorWindow) {
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                                0, editorWindow, nullptr, nullptr, nullptr);
    if (!host) return nullptr;
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolbarHostProc));
    HWND decoration = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                      WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER, 0, 0,
                                      kDecorationWidth, 0, host, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(decoration));
    return host;
}
