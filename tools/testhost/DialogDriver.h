// Drives a modal dialog of this process the way a user would: a background thread waits for a
// dialog window (class "#32770") that holds a control of the given id, lets the test look at it
// and change it, then presses the button the test chose. Make the driver before the code that
// shows the dialog; the code returns once the button was pressed.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A shown dialog window of this process that holds a control of the given id, or null.
HWND FindShownDialog(int controlId);

class DialogDriver {
public:
    // act runs on the driver's thread with the dialog and returns the button id to press.
    DialogDriver(int controlId, std::function<int(HWND dialog)> act);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // The dialog was found and its button pressed.
    bool Done() const { return done_; }

    // Helpers for act: a control's text and its setting, with a time limit.
    static std::wstring ControlText(HWND dialog, int id);
    static void SetControlText(HWND dialog, int id, const std::wstring& text);

private:
    void Run();

    int controlId_;
    std::function<int(HWND)> act_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};
