/*
 * Runs a thread that keeps posting OK to any visible print dialog of this process until the object
 * is destroyed, and counts each one answered.
 */
#include "testhost/PrintDialogAnswer.h"

#include <wchar.h>

// The thread starts as soon as the object is built, so create it before the print command.
PrintDialogAnswer::PrintDialogAnswer() : thread_([this] { Run(); }) {}

PrintDialogAnswer::~PrintDialogAnswer() {
    stop_ = true;
    thread_.join();
}

BOOL CALLBACK PrintDialogAnswer::Visit(HWND window, LPARAM self) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // The OK is posted, not sent, so this thread does not wait for the dialog's own message loop.
    if (pid == GetCurrentProcessId() && wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, 1139) && GetDlgItem(window, IDOK)) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
        ++reinterpret_cast<PrintDialogAnswer*>(self)->answered_;
        Sleep(500);  // the dialog closes before it is looked for again
    }
    return TRUE;
}

void PrintDialogAnswer::Run() {
    while (!stop_) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(this));
        Sleep(50);
    }
}
