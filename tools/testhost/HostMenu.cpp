/*
 * Builds the host window's menu bar and routes its menu messages to the editor's function table.
 * The constructor makes the Edit and Format pop-ups, puts the bar on the window and asks the
 * editor to invalidate its command menu, then registers itself in g_menu. The static OnHostMessage
 * relies on g_menu because the window procedure has no object. WM_INITMENUPOPUP for Format lets
 * the editor fill the rows. A chosen item runs ExecHostCommand with its row, or ExecEditorCommand
 * with its number from kEditCommands.
 */
#include "testhost/HostMenu.h"

namespace {

// The menu the window messages go to; the newest HostMenu replaces it.
HostMenu* g_menu = nullptr;

constexpr const wchar_t* kEditTexts[] = {L"Undo",  L"Redo",   L"Cut",       L"Copy",
                                         L"Paste", L"Delete", L"Select all"};

}  // namespace

HostMenu::HostMenu(HWND hostWindow, const PmEditorFunctionTable* table, HWND editor)
    : host_(hostWindow), table_(table), editor_(editor) {
    bar_ = CreateMenu();
    edit_ = CreatePopupMenu();
    format_ = CreatePopupMenu();
    // Item i gets id kEditFirstId + i, so kEditTexts must list the texts in kEditCommands' order.
    for (UINT i = 0; i < sizeof kEditCommands / sizeof kEditCommands[0]; ++i)
        AppendMenuW(edit_, MF_STRING, kEditFirstId + i, kEditTexts[i]);
    // The rows start without text: the editor names them.
    for (UINT row = 0; row < 19; ++row) AppendMenuW(format_, MF_STRING, kFormatFirstId + row, L"-");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), L"Edit");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(format_), L"Format");
    SetMenu(host_, bar_);
    table_->InvalidateCommandMenu(editor_);
    g_menu = this;
}

HostMenu::~HostMenu() {
    // Cleared only when it is still this menu, so destroying an older menu leaves a newer one
    // registered.
    if (g_menu == this) g_menu = nullptr;
    if (IsWindow(host_) && GetMenu(host_) == bar_) SetMenu(host_, nullptr);
    // DestroyMenu on the bar also destroys the Edit and Format pop-ups attached to it.
    DestroyMenu(bar_);
}

void HostMenu::Open(HMENU popup) {
    if (popup == format_) table_->BuildCommandMenu(editor_, format_, kFormatFirstId);
}

int HostMenu::Choose(UINT id) {
    // The row is the id's offset; for example, item 5003 runs row 3.
    if (id >= kFormatFirstId && id < kFormatFirstId + 19)
        return table_->ExecHostCommand(editor_, static_cast<int>(id - kFormatFirstId));
    // For example, item 6002 runs kEditCommands[2], which is 42.
    if (id >= kEditFirstId && id < kEditFirstId + sizeof kEditCommands / sizeof kEditCommands[0])
        return table_->ExecEditorCommand(editor_, kEditCommands[id - kEditFirstId]);
    return 0;
}

bool HostMenu::OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_menu) return false;
    if (message == WM_INITMENUPOPUP) {
        g_menu->Open(reinterpret_cast<HMENU>(wParam));
        return true;
    }
    // A menu's command has no control window; the editor's own WM_COMMAND to the host (41, 79)
    // lies outside the menu's ids.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0) {
        const UINT id = LOWORD(wParam);
        if ((id >= kFormatFirstId && id < kFormatFirstId + 19) ||
            (id >= kEditFirstId && id < kEditFirstId + 7)) {
            g_menu->Choose(id);
            return true;
        }
    }
    return false;
}
