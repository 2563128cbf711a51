// The test host's own menu bar: an "Edit" pop-up whose items run the editor's slot 14 with the
// host's editing command numbers, and a "Format" pop-up of the editor's 19 command rows, which
// the editor fills and updates (slot 13) each time it opens and whose items run slot 12.
#pragma once

#include <windows.h>

#include "PmHtmlEditApi.h"

class HostMenu {
public:
    static constexpr UINT kFormatFirstId = 5000;  // row r is item 5000 + r
    static constexpr UINT kEditFirstId = 6000;    // item 6000 + i runs kEditCommands[i]
    static constexpr int kEditCommands[] = {35, 36, 42, 40, 41, 45, 39};

    // Puts the menu bar on the host window for one editor window.
    HostMenu(HWND hostWindow, const PmEditorFunctionTable* table, HWND editor);
    ~HostMenu();
    HostMenu(const HostMenu&) = delete;
    HostMenu& operator=(const HostMenu&) = delete;

    HMENU Edit() const { return edit_; }
    HMENU Format() const { return format_; }
    // What the user sees when a pop-up opens (the host asks the editor to update it first).
    void Open(HMENU popup);
    // The user picks item id: its slot runs; the slot's answer.
    int Choose(UINT id);

    // The host window's messages for the menu: true when handled.
    static bool OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND host_;
    const PmEditorFunctionTable* table_;
    HWND editor_;
    HMENU bar_ = nullptr;
    HMENU edit_ = nullptr;
    HMENU format_ = nullptr;
};
