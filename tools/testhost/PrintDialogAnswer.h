// Answers the system's print dialog with OK, as a user who keeps the printer offered, so that
// code which prints can run in a test: a background thread looks for a print dialog of this
// process (a dialog with the printer list, control 1139) and presses OK.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class PrintDialogAnswer {
public:
    PrintDialogAnswer();
    ~PrintDialogAnswer();
    PrintDialogAnswer(const PrintDialogAnswer&) = delete;
    PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;
    // How many print dialogs were answered.
    int answered() const { return answered_; }

private:
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    void Run();
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};
