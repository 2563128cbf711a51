/*
 * Finds a visible dialog of this process by enumerating top-level windows, and hands it to the
 * driver thread. That thread polls every 10 ms until such a dialog appears or the destructor sets
 * stop_, then runs act_ once, posts the chosen button's click and exits. The text helpers use send
 * timeouts, so a hung dialog costs the driver at most two seconds per message instead of blocking
 * it.
 */
#include "testhost/DialogDriver.h"

namespace {

constexpr UINT kSendTimeoutMs = 2000;

struct Search {
    DWORD process;
    int controlId;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    // Only the first window passing every test is taken, since returning FALSE stops EnumWindows;
    // "#32770" is the system dialog class.
    if (process != search->process || !IsWindowVisible(window) ||
        GetClassNameW(window, name, 16) == 0 || lstrcmpW(name, L"#32770") != 0 ||
        !GetDlgItem(window, search->controlId))
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindShownDialog(int controlId) {
    Search search{GetCurrentProcessId(), controlId, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DialogDriver::DialogDriver(int controlId, std::function<int(HWND)> act)
    : controlId_(controlId), act_(std::move(act)) {
    thread_ = std::thread([this] { Run(); });
}

DialogDriver::~DialogDriver() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void DialogDriver::Run() {
    while (!stop_) {
        if (HWND found = FindShownDialog(controlId_)) {
            const int button = act_(found);
            // Marked before the press: the press ends the dialog, the test thread goes on at once
            // and reads done_ (and what act_ wrote) with no other wait between.
            done_ = true;
            // Posted, not sent, so the dialog's own thread handles the click in its modal loop;
            // when the post fails done_ is cleared and Done() reports false.
            if (!PostMessageW(found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                              reinterpret_cast<LPARAM>(GetDlgItem(found, button))))
                done_ = false;
            return;
        }
        Sleep(10);
    }
}

std::wstring DialogDriver::ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    DWORD_PTR length = 0;
    if (!control || !SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                                         kSendTimeoutMs, &length))
        return {};
    // One extra unit leaves room for the terminator WM_GETTEXT writes; copied excludes it, so the
    // resize trims it, and on a timeout copied stays 0 and the text is empty.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
    text.resize(copied);
    return text;
}

void DialogDriver::SetControlText(HWND dialog, int id, const std::wstring& text) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                        &ignored);
}
