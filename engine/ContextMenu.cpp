/*
 * Builds and runs the IE-engine editing area's context menu. BuildEditingContextMenu enables items
 * from the selection and the clipboard, and reports whether paste would take files.
 * ShowEditingContextMenu tracks the menu, destroys it, and passes the choice with that flag to
 * RunContextMenuChoice, which turns it into an engine command or a window message. The flag must
 * come from the same build as the choice, because pasting files and pasting text take different
 * paths.
 */
#include "engine/ContextMenu.h"

#include "engine/EditingAreaEvents.h"
#include "engine/EditorBrowser.h"
#include "platform/ScopedWin.h"

namespace {

// Command index 0 of the editor's command set (the font dialog) as a window command.
constexpr WPARAM kFontCommandId = 42200;

// Null when the view has no events object; the messages sent later then go to a null handle.
HWND EditorOf(CEditorBrowser* view) {
    return view->Events() != nullptr ? view->Events()->EditorWindowHandle() : nullptr;
}

// 1: text, 2: files, 0: nothing to paste or no clipboard.
int ClipboardOffer(HWND owner, bool* files) {
    *files = false;
    ScopedClipboard clipboard(owner);
    // A clipboard that cannot be opened offers nothing, so paste is greyed.
    if (!clipboard.IsOpen()) return 0;
    int offer = 0;
    // Text takes precedence over files: a clipboard holding both offers text, and paste then runs
    // the engine's Paste command.
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT)) {
        offer = 1;
    } else if (IsClipboardFormatAvailable(CF_HDROP)) {
        offer = 2;
        *files = true;
    }
    return offer;
}

}  // namespace

HMENU BuildEditingContextMenu(CEditorBrowser* view, bool* clipboardHasFiles) {
    bool files = false;
    const UINT selected = view->HasSelection() ? MF_ENABLED : MF_GRAYED;
    const UINT paste = ClipboardOffer(EditorOf(view), &files) != 0 ? MF_ENABLED : MF_GRAYED;
    // Both enable states are read before the menu exists. A failed CreatePopupMenu returns null
    // and leaves *clipboardHasFiles untouched.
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

void RunContextMenuChoice(CEditorBrowser* view, UINT choice, bool clipboardHasFiles) {
    const wchar_t* name = nullptr;
    switch (choice) {
        case kMenuCut: name = L"Cut"; break;
        case kMenuCopy: name = L"Copy"; break;
        case kMenuPaste:
            if (clipboardHasFiles) {
                // Files go to the editor window's parent as the host's attach command instead of
                // the engine's Paste.
                SendMessageW(GetParent(EditorOf(view)), WM_COMMAND, kHostAttachClipboardFiles, 0);
                return;
            }
            name = L"Paste";
            break;
        case kMenuSelectAll: name = L"SelectAll"; break;
        case kMenuFont: SendMessageW(EditorOf(view), WM_COMMAND, kFontCommandId, 0); return;
        default: return;
    }
    // Every item that reaches here runs the engine command of that name with no user interface and
    // no value.
    view->ExecCommand(name, false, nullptr, nullptr);
}

void ShowEditingContextMenu(CEditorBrowser* view, POINT screenPoint) {
    bool files = false;
    ScopedMenu menu(BuildEditingContextMenu(view, &files));
    if (!menu) return;
    HWND owner = GetActiveWindow();
    // With no active window, the editor window owns the menu.
    if (owner == nullptr) owner = EditorOf(view);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when cancelled, instead of posting
    // WM_COMMAND, so the choice can be run right here.
    const UINT choice =
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_LEFTALIGN, screenPoint.x,
                                         screenPoint.y, 0, owner, nullptr));
    // The menu is destroyed before the choice runs, so commands that send messages do so with no
    // popup left open.
    menu.reset();
    RunContextMenuChoice(view, choice, files);
}
