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
    if (process != search->process || !IsWindowVisible(window) ||
        GetClassNameW(window, name, 16) == 0 || lstrcmpW(name, L"#32770") != 0 ||
        !GetDlgItem(window, search->controlId))
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

DialogDriver::DialogDriver(int controlId, std::function<int(HWND)> act)
    : controlId_(controlId), act_(std::move(act)), process_(GetCurrentProcessId()) {
    thread_ = std::thread([this] { Run(); });
}

DialogDriver::~DialogDriver() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void DialogDriver::Run() {
    while (!stop_) {
        Search search{process_, controlId_, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            const int button = act_(search.found);
            // Marked before the press: the press ends the dialog, the test thread goes on at once
            // and reads done_ (and what act_ wrote) with no other wait between.
            done_ = true;
            if (!PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                              reinterpret_cast<LPARAM>(GetDlgItem(search.found, button))))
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
