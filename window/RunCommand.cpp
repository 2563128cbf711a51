#include "window/RunCommand.h"

#include <oleauto.h>

#include <string>

#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/Help.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"
#include "window/CommandTable.h"
#include "window/EditingCommand.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "window/FontDialog.h"
#include "window/HyperlinkDialog.h"
#include "window/Toolbar.h"

namespace {

constexpr unsigned kWindowIdEnd = kCommandIdBase + kBackColourCommandBase + kColourCount;

// The on/off state of a named command at the caret: 1, 0, or -1 when the engine cannot tell.
int CommandState(EditorWindow* editor, const wchar_t* name) {
    CaretFormat format;
    format.stateNames.push_back(name);
    if (!editor->area || FAILED(editor->area->ReadCaretFormat(&format)) || format.states.empty())
        return -1;
    return format.states[0];
}

int RunColour(EditorWindow* editor, unsigned k) {
    const bool text = k < kBackColourCommandBase;
    const unsigned index = k - (text ? kTextColourCommandBase : kBackColourCommandBase);
    const COLORREF colour = text ? Settings().colours[index] : Settings().backgrounds[index];
    wchar_t hex[8];
    ColourHex(colour, hex);
    ExecEditingCommandText(editor, text ? L"ForeColor" : L"BackColor", hex);
    return 1;
}

// The picture the user picks through the host's file dialog, as extended Shift_JIS; empty when
// the dialog was cancelled or the host has none.
std::string AskPicturePath(EditorWindow* editor) {
    auto dialog = HostService<PmFnShowOpenFileDialog>(PmSvcShowOpenFileDialog);
    if (!dialog) return {};
    auto ownerOf = HostService<PmFnGetOwnerWindow>(PmSvcGetOwnerWindow);
    const bool english = Process().englishTexts != 0;
    const CommandInfo& command = *FindCommand(kCmdInsertImage);
    const wchar_t* title = english ? command.listEnglish : L"画像の挿入";
    // One filter entry: its description and its pattern, each ending in a zero, and a last zero.
    std::wstring filter =
        english ? L"Image files (*.png;*.jpg;*.jpeg)" : L"画像ファイル (*.png;*.jpg;*.jpeg)";
    filter.append(1, L'\0').append(L"*.png;*.jpg;*.jpeg").append(2, L'\0');
    std::string titleText(wcslen(title) * kEscapeLength + 1, '\0');
    *WideToText(titleText.data(), title, static_cast<int>(wcslen(title))) = 0;
    std::string filterText(filter.size() * kEscapeLength, '\0');
    WideToText(filterText.data(), filter.data(), static_cast<int>(filter.size()));
    char path[260] = {};
    if (!dialog(ownerOf ? ownerOf() : editor->window, path, sizeof path, titleText.c_str(),
                filterText.c_str()) ||
        path[0] == 0)
        return {};
    path[sizeof path - 1] = 0;
    return path;
}

int RunInsertImage(EditorWindow* editor) {
    const std::string path = AskPicturePath(editor);
    if (path.empty()) return 0;
    // The same road as the host's own insertion: the picture is remembered as the user's and
    // checked against the attachments.
    return InsertImage(editor, path.c_str());
}

int RunHyperlink(EditorWindow* editor) {
    std::wstring selected;
    if (!editor->area || editor->area->GetSelectedText(&selected) != S_OK) {
        ShowSelectLinkTargetMessage();
        return 0;
    }
    std::wstring url = InitialLinkUrl(selected);
    if (!AskHyperlink(editor->window, &url)) return 0;
    if (SUCCEEDED(editor->area->RunFormatCommand(kCmdHyperlink, url.c_str()))) return 1;
    ExecEditingCommandText(editor, L"CreateLink", url.c_str());
    return 1;
}

// Commands of the engine's table: with the list check around the list and outdent commands,
// which may leave P paragraphs where the editor writes DIVs.
int RunTableCommand(EditorWindow* editor, unsigned k) {
    if (editor->area && SUCCEEDED(editor->area->RunFormatCommand(k, nullptr))) return 1;
    const wchar_t* name = FindCommand(k)->engineName;
    const bool listCheck = k == kCmdOutdent || k == kCmdOrderedList || k == kCmdUnorderedList;
    const bool wasSet = k == kCmdOutdent || (listCheck && CommandState(editor, name) == 1);
    ExecEditingCommandText(editor, name, nullptr);
    if (wasSet && CommandState(editor, name) == 0) ConvertParagraphsToDivs(editor);
    return 1;
}

// The settings sheet owned by the host's window; its result is the command's.
int RunSettingsSheet() {
    if (!Process().openSettingsSheet) return 0;
    auto owner = HostService<PmFnGetOwnerWindow>(PmSvcGetOwnerWindow);
    return Process().openSettingsSheet(owner ? owner() : nullptr);
}

// A modal dialog leaves the keyboard focus with its owner (the host's top-level window) when it
// closes; the user goes on typing where they were before it opened, so the focus goes back there.
class FocusKeeper {
public:
    FocusKeeper() : before_(GetFocus()) {}
    ~FocusKeeper() {
        if (before_ && IsWindow(before_) && GetFocus() != before_) SetFocus(before_);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    HWND before_;
};

// The numbered commands 0-22; *after is cleared for those that change nothing in the body.
int RunIndexed(EditorWindow* editor, unsigned k, bool* after) {
    switch (k) {
        case kCmdFont: {
            FocusKeeper keep;
            return RunFontDialog(editor);
        }
        case kCmdHyperlink: {
            FocusKeeper keep;
            return RunHyperlink(editor);
        }
        case kCmdInsertImage: {
            FocusKeeper keep;
            return RunInsertImage(editor);
        }
        case kCmdPastePlain: return PasteAsPlainText(editor);
        case kCmdHelp:
            *after = false;
            ShowHelp(kHelpCommands);
            return 1;
        case kCmdSettings: {
            FocusKeeper keep;
            *after = false;
            return RunSettingsSheet();
        }
        case kCmdFontNameBox:
        case kCmdFontSizeBox: *after = false; return RunToolbarCommand(editor, k);
        case kCmdTextColourMenu:
        case kCmdBackColourMenu: return RunToolbarCommand(editor, k);
        default: return RunTableCommand(editor, k);
    }
}

}  // namespace

int CommandOfWindowId(unsigned id) {
    if (id < kCommandIdBase || id >= kWindowIdEnd) return -1;
    return static_cast<int>(id - kCommandIdBase);
}

void AfterCommand(EditorWindow* editor) {
    if (auto modified = HostService<PmFnSetModified>(PmSvcSetModified)) modified(1);
    SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
}

int RunCommand(EditorWindow* editor, unsigned k) {
    HostLog(0, "HtmlEditor: ExecCommand %u", k);
    const bool textColour =
        k >= kTextColourCommandBase && k < kTextColourCommandBase + kColourCount;
    const bool backColour =
        k >= kBackColourCommandBase && k < kBackColourCommandBase + kColourCount;
    if (!FindCommand(k) && !textColour && !backColour) return 0;
    if (!editor->area) return 0;
    bool after = true;
    const int result =
        textColour || backColour ? RunColour(editor, k) : RunIndexed(editor, k, &after);
    if (result && after) AfterCommand(editor);
    return result;
}
