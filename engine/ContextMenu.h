// The editing area's context menu of the IE engine: cut, copy, paste, select all and font.
#pragma once

#include <windows.h>

class CEditorBrowser;

enum ContextMenuItem : UINT {
    kMenuCut = 100,
    kMenuCopy = 101,
    kMenuPaste = 102,
    kMenuSelectAll = 103,
    kMenuFont = 104,
};
// The host's command that attaches the files on the clipboard.
inline constexpr WPARAM kHostAttachClipboardFiles = 41;

// The menu for the view's current state: cut and copy greyed without a selection; paste
// greyed unless the clipboard holds text or files (*clipboardHasFiles tells which).
HMENU BuildEditingContextMenu(CEditorBrowser* view, bool* clipboardHasFiles);
// Carries out a chosen item; a choice below 100 (cancelled) does nothing.
void RunContextMenuChoice(CEditorBrowser* view, UINT choice, bool clipboardHasFiles);
// Builds, tracks (at screenPoint, owned by the active window) and runs the menu.
void ShowEditingContextMenu(CEditorBrowser* view, POINT screenPoint);
