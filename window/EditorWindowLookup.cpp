/*
 * Resolves a window handle to its editor record. It rejects null or dead handles, other processes'
 * windows and other classes before GWLP_USERDATA is read as a pointer, then checks the record's
 * magic.
 */
#include "window/EditorWindow.h"

EditorWindow* EditorFromWindow(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId != GetCurrentProcessId()) return nullptr;
    wchar_t className[64];
    if (GetClassNameW(hwnd, className, 64) == 0 || lstrcmpW(className, kEditorWindowClass) != 0) {
        return nullptr;
    }
    auto* editor = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (editor == nullptr || editor->magic != kEditorWindowSignature) return nullptr;
    return editor;
}
