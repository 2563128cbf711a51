/*
 * Helpers for the test host's editor-window runs: a message pump that keeps this thread's windows
 * responsive while waiting, a registry write of the editor's engine choice, a check of which
 * editing area an editor window holds, and a wait until that area is ready. RunEditWindow uses
 * them in order for each window: create, size to the host's client area, show, wait, print state
 * lines, optionally picture the first window and its colour menu, then close. Each failing step
 * returns its own exit code.
 */
#include "testhost/EditWindowJob.h"

#include <stdio.h>

#include "testhost/ColourMenuShot.h"
#include "testhost/WindowShot.h"

namespace {

constexpr wchar_t kEditorKey[] = L"Software\\Kelvaro\\Pellimor\\HtmlEditor";

// Null windows fail without a class lookup; 64 characters hold every class name compared here.
bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[64];
    return window && GetClassNameW(window, found, 64) > 0 && lstrcmpW(found, name) == 0;
}

}  // namespace

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; the 5 ms sleep
    // keeps the loop from spinning between messages.
    while (GetTickCount() - start < ms) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

bool WriteEngineSetting(int engine) {
    HKEY key = nullptr;
    // Creates the key when it is missing; under HKEY_CURRENT_USER it sets the choice only for the
    // running user.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    DWORD value = static_cast<DWORD>(engine);
    LSTATUS status = RegSetValueExW(key, L"Engine", 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

const char* EditingAreaKind(const PmEditorFunctionTable* table, HWND editorWindow) {
    HWND target = table->GetEngineWindow(editorWindow);
    if (HasClass(target, L"Internet Explorer_Server")) return "ie";
    if (HasClass(target, L"Chrome_WidgetWin_0")) return "engine";
    // Covers a null engine window as well as any other class.
    return "none";
}

bool WaitEditingAreaReady(const PmEditorFunctionTable* table, HWND editorWindow, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const char* kind = EditingAreaKind(table, editorWindow);
        bool ready = false;
        if (lstrcmpA(kind, "engine") == 0) ready = true;  // the view exists once created
        if (lstrcmpA(kind, "ie") == 0) ready = table->IsEngineBusy(editorWindow) == 0;
        if (ready) return true;
        // With a timeout of 0 the area is checked once: if not ready, this returns false at once
        // without pumping.
        if (GetTickCount() - start >= timeoutMs) return false;
        PumpFor(20);
    }
}

int RunEditWindow(const PmEditorFunctionTable* table, HWND hostWindow,
                  const EditWindowOptions& options) {
    ShowWindow(hostWindow, SW_SHOW);
    SetForegroundWindow(hostWindow);
    UpdateWindow(hostWindow);
    for (int i = 0; i < options.windows; ++i) {
        const DWORD start = GetTickCount();
        HWND editor = table->CreateEditorWindow(hostWindow);
        if (!editor) {
            printf("edit_window_error create %d\n", i);
            return 7;
        }
        RECT client{};
        GetClientRect(hostWindow, &client);
        MoveWindow(editor, 0, 0, client.right, client.bottom, TRUE);
        table->ShowEditorWindow(editor);
        // With requireReady off the timeout is 0, so readiness is only sampled once and reported,
        // never waited for.
        const bool ready =
            WaitEditingAreaReady(table, editor, options.requireReady ? options.readyTimeoutMs : 0);
        printf("window %d\n", i);
        printf("editing_area %s\n", EditingAreaKind(table, editor));
        printf("ready %d\n", ready ? 1 : 0);
        // Counted from before CreateEditorWindow, so it includes creation, sizing and showing as
        // well as the wait.
        printf("ready_ms %lu\n", GetTickCount() - start);
        printf("has_selection %d\n", table->HasSelection(editor));
        printf("engine_busy %d\n", table->IsEngineBusy(editor));
        if (!ready && options.requireReady) {
            printf("edit_window_error not ready within %lu ms\n", options.readyTimeoutMs);
            table->CloseEditorWindow(editor);
            return 8;
        }
        if (i == 0 && !options.screenshot.empty()) {
            PumpFor(500);  // the first frames reach the display
            HRESULT hr = SaveWindowShot(hostWindow, options.screenshot);
            if (FAILED(hr)) {
                printf("edit_window_error screenshot 0x%08lx\n", static_cast<unsigned long>(hr));
                table->CloseEditorWindow(editor);
                return 9;
            }
            printf("screenshot_colours %d\n", CountWindowColours(hostWindow));
        }
        // A menu that does not open is reported (colour_menu_open 0), not a failure of the run:
        // the editor may run without toolbar.
        if (i == 0 && !options.colourMenuShot.empty())
            ShootColourMenu(hostWindow, editor, options.colourMenuShot);
        // A close that returns 0 ends the run with code 10; codes 7 to 10 each mark the step that
        // failed.
        if (table->CloseEditorWindow(editor) == 0) {
            printf("edit_window_error close %d\n", i);
            return 10;
        }
        printf("closed %d\n", i);
    }
    return 0;
}
