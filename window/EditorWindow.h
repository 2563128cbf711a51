// The record behind every editor window: reached through the window's user data.
#pragma once

#include <windows.h>

#include <stdint.h>

inline constexpr uint32_t kEditorWindowSignature = 0x12345678;
inline constexpr wchar_t kEditorWindowClass[] = L"PmHtmlEditWindow";

struct EditorWindow {
    uint32_t signature = kEditorWindowSignature;  // first field: the host-facing slots check it
    HWND hwnd = nullptr;
    int bodyOnly = 0;     // no header pane, no toolbar
    int menuRebuild = 0;  // the host menu's texts must be rebuilt
};

// The live record of an editor window of this process, or null for anything else: a null or
// dead handle, another process's window, a window of another class, or a record whose signature
// is wrong. The class and process checks come first so a foreign window's user data is never
// taken for a pointer.
EditorWindow* EditorFromWindow(HWND hwnd);
