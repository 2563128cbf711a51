// The formatting toolbar of a full-mode editor window: the strip under the header pane with the
// font name and size boxes, the command buttons and the colour menus' drop-downs.
#pragma once

#include <windows.h>

struct EditorWindow;

// Makes the toolbar strip (again, replacing an older one): at creation, on reuse, on a switch to
// full mode and after a DPI change. False when the editor runs without a toolbar.
bool CreateToolbar(EditorWindow* editor);
// Places the strip at y (the bottom of the header pane) and sets the record's toolbarHeight.
void LayoutToolbar(EditorWindow* editor, int y);
// What the refresh from the selection (timer 100) shows; a window without toolbar ignores them.
// Both boxes lose their selection and their text.
void ClearToolbarBoxes(EditorWindow* editor);
// The name box selects the face's entry; a face it does not list is shown as free text.
void ShowToolbarFace(EditorWindow* editor, const wchar_t* face);
// The size box selects HTML size 1-7 when it shows another.
void ShowToolbarSize(EditorWindow* editor, int htmlSize);
// The button of a command is enabled, and checked or not.
void ShowToolbarButtonChecked(EditorWindow* editor, unsigned command, bool checked);
// The editor window's WM_COMMAND from the font name and size boxes: true when it was theirs.
bool OnToolbarBoxCommand(EditorWindow* editor, WPARAM wParam, LPARAM lParam);
// Enter in the font name box (focused is the box or its edit field): applies the typed face,
// or opens the list at the first face beginning with it. False when the focus is elsewhere.
bool OnToolbarNameBoxEnter(EditorWindow* editor, HWND focused);
// Commands 19-22: a box takes the focus and opens its list, or a colour menu opens under its
// button. 1 when carried out, 0 when refused (no toolbar).
int RunToolbarCommand(EditorWindow* editor, unsigned command);
