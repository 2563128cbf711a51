// The compiled help's windows in a test: waiting for one to show, and closing them all at the
// end the way a program does (the viewer keeps its own record of its windows, so they are not
// destroyed behind its back; it closes them through their message queue).
#pragma once

#include <windows.h>

#include <htmlhelp.h>

struct HelpWindows {
    ~HelpWindows() {
        using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
        if (HMODULE viewer = GetModuleHandleW(L"hhctrl.ocx")) {
            auto help = reinterpret_cast<HtmlHelpProc>(GetProcAddress(viewer, "HtmlHelpW"));
            if (help) help(nullptr, nullptr, HH_CLOSE_ALL, 0);
        }
        for (DWORD start = GetTickCount();
             FindWindowW(L"HH Parent", nullptr) && GetTickCount() - start < 30000;) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            Sleep(10);
        }
    }
};

inline bool WaitVisible(HWND window) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
        if (IsWindowVisible(window)) return true;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(10);
    }
    return IsWindowVisible(window);
}
