// The bridge's ANSI targets, the process's table and its switch, and the wide wrappers that
// every system uses. The wide forms of the 25 entries live in AnsiBridgeWide.cpp.
#include "process/AnsiBridge.h"

#include <string.h>

#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

// GetWindowTextA that never leaves half a double-byte character at the end of a full buffer.
int WINAPI SafeGetWindowText(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = GetWindowTextA(window, buffer, size);
    if (n < size - 1) return n;
    int keep = size - 1;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buffer);
    // Walk whole characters: a lead byte as the last kept byte has lost its trail byte.
    for (int i = 0; i < keep;) {
        if (!IsSjisLeadByte(b[i])) {
            ++i;
        } else if (i + 1 < keep) {
            i += 2;
        } else {
            keep = i;
        }
    }
    buffer[keep] = 0;
    return keep;
}

UINT WINAPI SafeGetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(SafeGetWindowText(GetDlgItem(dialog, id), buffer, size));
}

LRESULT WINAPI AnsiListViewInsertItem(HWND listView, LVITEMA* item) {
    return SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item));
}

INT_PTR WINAPI AnsiDialogBoxByName(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                   DLGPROC procedure) {
    return DialogBoxParamA(instance, templateName, owner, procedure, 0);
}

const AnsiBridgeTable kAnsiTargets = {
    SetWindowTextA,
    SafeGetWindowText,
    SetDlgItemTextA,
    SafeGetDlgItemText,
    SetWindowLongA,
    SetWindowLongPtrA,
    RegisterClassA,
    DefWindowProcA,
    AppendMenuA,
    GetMenuStringA,
    DrawTextA,
    GetTextExtentPoint32A,
    AnsiListViewInsertItem,
    CreateWindowExA,
    CreateDialogParamA,
    DialogBoxParamA,
    ModifyMenuA,
    InsertMenuItemA,
    LoadStringA,
    ShellExecuteA,
    PropertySheetA,
    RegQueryValueExA,
    RegSetValueExA,
    SendMessageA,
    AnsiDialogBoxByName,
};

}  // namespace

const AnsiBridgeTable& AnsiBridgeAnsiTargets() { return kAnsiTargets; }

AnsiBridgeTable& Bridge() {
    static AnsiBridgeTable table = kAnsiTargets;
    return table;
}

void SwitchAnsiBridgeToWide() {
    // No other thread exists yet when the entry calls this, so the pointers change unlocked.
    Bridge() = AnsiBridgeWideTargets();
}

HANDLE TextCreateFile(const char* path, DWORD shareMode, DWORD creation, DWORD flags) {
    WIDETEXT widePath(path);
    return CreateFileW(widePath, GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, creation, flags,
                       nullptr);
}

BOOL TextDeleteFile(const char* path) {
    WIDETEXT widePath(path);
    return DeleteFileW(widePath);
}

HANDLE TextFindFirstFile(const char* pattern, TextFindData* found) {
    WIDETEXT widePattern(pattern);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(widePattern, &data);
    if (find == INVALID_HANDLE_VALUE) return find;
    // The fixed part has the same layout in both records.
    memcpy(found, &data, offsetof(TextFindData, fileName));
    WideToTextBounded(found->fileName, data.cFileName, kTextFindNameSize);
    return find;
}
