// The font name and size boxes: their entries, what the refresh shows in them, and applying a
// choice to the document.
#include <string>

#include "window/EditingCommand.h"
#include "window/EditorFrame.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/Toolbar.h"
#include "window/ToolbarInternal.h"

namespace {

// The labels of HTML font sizes 1-7 in order: entry index i of the size box is HTML size i + 1,
// which ApplyFontSize and ShowToolbarSize both rely on.
constexpr const wchar_t* kHtmlSizeTexts[] = {L"8", L"10", L"12", L"14", L"18", L"24", L"36"};
constexpr int kHtmlSizeCount = 7;

// Sizes the buffer one past the length for the terminator, then cuts it to the count
// GetWindowTextW returns, so an empty box or a failed read gives an empty string.
std::wstring BoxText(HWND box) {
    const int length = GetWindowTextLengthW(box);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(box, text.data(), length + 1)));
    return text;
}

// A negative index, such as CB_ERR (-1) when nothing is selected, gives an empty string; so does
// an entry whose length or text cannot be read.
std::wstring EntryText(HWND box, LRESULT index) {
    if (index < 0) return {};
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

// CB_ERR (-1) when no entry is selected; callers treat it as a negative index.
LRESULT Selection(HWND box) { return SendMessageW(box, CB_GETCURSEL, 0, 0); }

// True only when the selected list entry, not typed text, is the show-all entry.
bool ShowAllChosen(HWND box) { return EntryText(box, Selection(box)) == kShowAllFonts; }

// "(すべて表示)" chosen: every face, the restriction set aside, and the list open again.
void ShowAllFonts(HWND box) {
    // Refilling without the restriction empties the list first, so the current selection is lost.
    FillFontNameBox(box, false);
    SetFocus(box);
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
}

// Applies the selected entry, never the edit field's text; an empty selection or the show-all
// entry does nothing. The BSTR belongs to the VARIANT and VariantClear frees it after the command.
void ApplyFontName(EditorWindow* editor) {
    const std::wstring face = EntryText(editor->fontNameCombo, Selection(editor->fontNameCombo));
    if (face.empty() || face == kShowAllFonts) return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(face.c_str());
    ExecEditingCommand(editor, L"FontName", 0, &value, nullptr);
    VariantClear(&value);
}

// Index 0-6 becomes HTML size 1-7: picking "12" (index 2) sends FontSize 3. With no selection (-1)
// nothing happens; a VT_I4 needs no clearing.
void ApplyFontSize(EditorWindow* editor) {
    const LRESULT index = Selection(editor->fontSizeCombo);
    if (index < 0 || index >= kHtmlSizeCount) return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = static_cast<LONG>(index + 1);
    ExecEditingCommand(editor, L"FontSize", 0, &value, nullptr);
}

// Sets caretAdvance to 0 and kills its timer, so that timer does not fire after a box's list has
// closed.
void CancelCaretAdvance(EditorWindow* editor) {
    editor->caretAdvance = 0;
    KillTimer(editor->window, kTimerCaretAdvance);
}

// Every selection change applies the face at once. On close-up, the show-all entry reopens the
// list with all faces instead. Any notification from this box counts as handled.
bool OnNameBoxCommand(EditorWindow* editor, UINT code) {
    HWND box = editor->fontNameCombo;
    if (code == CBN_SELCHANGE) {
        ApplyFontName(editor);
    } else if (code == CBN_CLOSEUP) {
        if (ShowAllChosen(box))
            ShowAllFonts(box);
        else
            CancelCaretAdvance(editor);
    }
    return true;
}

// Closing the size list returns the focus to the editing area.
bool OnSizeBoxCommand(EditorWindow* editor, UINT code) {
    if (code == CBN_SELCHANGE) {
        ApplyFontSize(editor);
    } else if (code == CBN_CLOSEUP) {
        CancelCaretAdvance(editor);
        FocusEditingArea(editor, false);
    }
    return true;
}

// True for the box or any descendant, such as the edit field of a drop-down box; false when either
// handle is null.
bool InBox(HWND box, HWND window) {
    return box && window && (window == box || IsChild(box, window));
}

}  // namespace

// Emptied first, so filling a rebuilt box never doubles its entries.
void FillFontSizeBox(HWND box) {
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* text : kHtmlSizeTexts)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ClearToolbarBoxes(EditorWindow* editor) {
    for (HWND box : {editor->fontNameCombo, editor->fontSizeCombo}) {
        if (!box) continue;
        // Index -1 removes the selection; the text is cleared too, because the name box's edit
        // field can hold free text.
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(box, L"");
    }
}

// A listed face is selected only when not already selected, which spares a message on each
// refresh. An unlisted face clears the selection and goes into the edit field, unless it is
// already shown there.
void ShowToolbarFace(EditorWindow* editor, const wchar_t* face) {
    HWND box = editor->fontNameCombo;
    if (!box || !face) return;
    const LRESULT index =
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
    if (index != CB_ERR) {
        if (Selection(box) != index) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        return;
    }
    if (BoxText(box) == face) return;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(box, face);
}

void ShowToolbarSize(EditorWindow* editor, int htmlSize) {
    HWND box = editor->fontSizeCombo;
    // A size outside 1-7 leaves the box as it is; htmlSize 4 selects index 3.
    if (!box || htmlSize < 1 || htmlSize > kHtmlSizeCount) return;
    if (Selection(box) != htmlSize - 1)
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(htmlSize - 1), 0);
}

void ShowToolbarButtonChecked(EditorWindow* editor, unsigned command, bool checked) {
    if (!editor->toolbar) return;
    // The whole state is replaced, so the button is always enabled, even if it was disabled
    // before.
    const BYTE state = TBSTATE_ENABLED | (checked ? TBSTATE_CHECKED : 0);
    SendMessageW(editor->toolbar, TB_SETSTATE, CommandButtonId(command), MAKELPARAM(state, 0));
}

bool OnToolbarBoxCommand(EditorWindow* editor, WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) return false;
    // Both the control handle in lParam and the id in LOWORD must match; HIWORD is the
    // notification code.
    if (control == editor->fontNameCombo && LOWORD(wParam) == kFontNameBoxId)
        return OnNameBoxCommand(editor, HIWORD(wParam));
    if (control == editor->fontSizeCombo && LOWORD(wParam) == kFontSizeBoxId)
        return OnSizeBoxCommand(editor, HIWORD(wParam));
    return false;
}

bool OnToolbarNameBoxEnter(EditorWindow* editor, HWND focused) {
    HWND box = editor->fontNameCombo;
    if (!InBox(box, focused)) return false;
    if (ShowAllChosen(box)) {
        ShowAllFonts(box);
        return true;
    }
    const std::wstring typed = BoxText(box);
    const LRESULT selected = Selection(box);
    // When the typed text is empty or differs from the selected entry, an exact entry is looked up
    // before the face is applied.
    if (typed.empty() || typed != EntryText(box, selected)) {
        const LRESULT exact = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(typed.c_str()));
        if (exact == CB_ERR) {
            // Not a face of the list: the first one beginning with the text, for the user to
            // pick from.
            const LRESULT prefix = SendMessageW(box, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(typed.c_str()));
            if (prefix != CB_ERR) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(prefix), 0);
            SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
            return true;
        }
        // An exact match is selected, so ApplyFontName, which reads only the selection, uses the
        // typed face.
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(exact), 0);
    }
    ApplyFontName(editor);
    RestoreEditorFocusNow(editor);
    return true;
}

// 19 opens the name box, 20 the size box, and 21 and 22 a colour menu, with true for 22. Without a
// toolbar every command is refused.
int RunToolbarCommand(EditorWindow* editor, unsigned command) {
    if (!editor || !editor->toolbar) return 0;
    switch (command) {
        case 19:
        case 20: {
            HWND box = command == 19 ? editor->fontNameCombo : editor->fontSizeCombo;
            if (!box) return 0;
            SetFocus(box);
            SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
            return 1;
        }
        case 21:
        case 22: return ShowColourMenu(editor, command == 22);
        default: return 0;
    }
}
