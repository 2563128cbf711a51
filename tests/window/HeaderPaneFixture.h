// Editor windows with a header pane, in a test host whose pane services the tests steer, on the
// test copy of the editor library that lets a test fill the pane, update it and read it back.
#pragma once

#include <string>

#include "WindowFixture.h"
#include "testhost/HostPane.h"
#include "window/HeaderPaneInternal.h"

namespace window_tests {

struct PaneSetup {
    DWORD engine = 2;  // 2: the IE-engine view; 1: the engine library
    DWORD multiLineHeader = 0;
    DWORD multLineCount = 5;
    std::string order{};       // the host's header order text
    int hostFlags = 0;         // QueryHostOption(2)
    HFONT paneFont = nullptr;  // GetPaneFont's answer
    DWORD reuseWindow = 0;
};

class HeaderPaneTest : public WindowTest {
protected:
    // Writes the settings, enters the test copy of the editor and makes a full-mode window.
    HWND EnterPane(const PaneSetup& setup);
    void Fill(HWND h, const char* header);
    void Update(HWND h, const char* header);
    // The header block after the pane's fields were written back.
    std::string Sync(HWND h);

    HWND Pane(HWND h) { return Record(h)->headerPane; }
    HWND Edit(HWND h, int row);
    HWND Button(HWND h, int row);
    std::wstring Text(HWND control);
    // The control's rectangle in the pane's client coordinates.
    RECT RectInPane(HWND h, HWND control);
    // Where the editing area's window starts in the editor window.
    int EditingAreaTop(HWND h);
    // Replaces the edit's text as typing would (the edit reports the change to the pane).
    void Type(HWND edit, const wchar_t* text);
    // Gives the field's edit the focus (as a click would) and dispatches what follows.
    void FocusRow(HWND h, int row);
    // Dispatches the thread's messages as the host's loop does, each offered to slot 10 first,
    // for ms milliseconds or until done() holds.
    template <typename Done>
    bool HostPumpUntil(HWND h, Done done, DWORD ms) {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (table_->PreTranslateEditorMessage(h, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (done()) return true;
            if (GetTickCount() - start >= ms) return false;
            Sleep(2);
        }
    }
    void HostPump(HWND h, DWORD ms) {
        HostPumpUntil(
            h, [] { return false; }, ms);
    }
    // Offers a key press to slot 10 as the host's loop would: 1 when the editor took it.
    int Key(HWND h, HWND target, UINT message, WPARAM key);

private:
    using SeamText = int(PMCALL*)(HWND, const char*);
    using SeamSync = int(PMCALL*)(HWND, char*, int);
    SeamText fill_ = nullptr;
    SeamText update_ = nullptr;
    SeamSync sync_ = nullptr;
};

// Holds the Shift and Ctrl keys in the thread's keyboard state while it lives.
class HeldKeys {
public:
    HeldKeys(bool shift, bool ctrl);
    ~HeldKeys();

private:
    BYTE saved_[256] = {};
};

}  // namespace window_tests
