#include "engine/ContextMenu.h"

#include "engine/EditingCommand.h"
#include "engine/EditorBrowser.h"
#include "window/EditorWindow.h"

namespace {

// Command index 0 of the editor's command set (the font dialog) as a window command.
constexpr WPARAM kFontCommandId = 42200;

// 1: text, 2: files, 0: nothing to paste or no clipboard.
int ClipboardOffer(HWND owner, bool* files) {
    *files = false;
    if (!OpenClipboard(owner)) return 0;
    int offer = 0;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT)) {
        offer = 1;
    } else if (IsClipboardFormatAvailable(CF_HDROP)) {
        offer = 2;
        *files = true;
    }
    CloseClipboard();
    return offer;
}

}  // namespace

HMENU BuildEditingContextMenu(EditorWindow* editor, bool* clipboardHasFiles) {
    bool files = false;
    const bool selection = editor->mshtmlView != nullptr && editor->mshtmlView->HasSelection();
    const UINT selected = selection ? MF_ENABLED : MF_GRAYED;
    const UINT paste = ClipboardOffer(editor->window, &files) != 0 ? MF_ENABLED : MF_GRAYED;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    AppendMenuW(menu, MF_STRING | selected, kMenuCut, L"切り取り(&T)");
    AppendMenuW(menu, MF_STRING | selected, kMenuCopy, L"コピー(&C)");
    AppendMenuW(menu, MF_STRING | paste, kMenuPaste, L"貼り付け(&P)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuSelectAll, L"すべて選択(&A)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kMenuFont, L"フォント(&F)...");
    if (clipboardHasFiles != nullptr) *clipboardHasFiles = files;
    return menu;
}

void RunContextMenuChoice(EditorWindow* editor, UINT choice, bool clipboardHasFiles) {
    const wchar_t* name = nullptr;
    switch (choice) {
        case kMenuCut: name = L"Cut"; break;
        case kMenuCopy: name = L"Copy"; break;
        case kMenuPaste:
            if (clipboardHasFiles) {
                SendMessageW(GetParent(editor->window), WM_COMMAND, kHostAttachClipboardFiles, 0);
                return;
            }
            name = L"Paste";
            break;
        case kMenuSelectAll: name = L"SelectAll"; break;
        case kMenuFont: SendMessageW(editor->window, WM_COMMAND, kFontCommandId, 0); return;
        default: return;
    }
    ExecEditingCommand(editor, name, 0, nullptr, nullptr);
}

void ShowEditingContextMenu(EditorWindow* editor, POINT screenPoint) {
    bool files = false;
    HMENU menu = BuildEditingContextMenu(editor, &files);
    if (menu == nullptr) return;
    HWND owner = GetActiveWindow();
    if (owner == nullptr) owner = editor->window;
    const UINT choice = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN, screenPoint.x, screenPoint.y, 0, owner, nullptr));
    DestroyMenu(menu);
    RunContextMenuChoice(editor, choice, files);
}
