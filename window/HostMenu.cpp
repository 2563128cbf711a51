#include <string>

#include "settings/SettingsSheet.h"
#include "text/ExtSjis.h"
#include "window/CommandTable.h"
#include "window/EditorWindow.h"
#include "window/HostCommands.h"
#include "window/RunCommand.h"
#include "window/ToolbarRefresh.h"

namespace {

bool MenuHasItem(HMENU menu, UINT id) {
    return GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

// The texts go where the checks go, to item first id + row, so the host sees one numbering;
// a host whose items carry the command ids (42200 + command) gets them there instead.
void RenameItems(HMENU menu, int firstId) {
    for (int row = 0; row < static_cast<int>(kHostMenuRows); ++row) {
        const unsigned k = static_cast<unsigned>(CommandOfHostRow(row));
        const wchar_t* text = CommandMenuText(*FindCommand(k));
        UINT id = static_cast<UINT>(firstId + row);
        if (!MenuHasItem(menu, id)) id = kCommandIdBase + k;
        if (!MenuHasItem(menu, id)) continue;
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STRING;
        item.dwTypeData = const_cast<wchar_t*>(text);
        SetMenuItemInfoW(menu, id, FALSE, &item);
    }
}

}  // namespace

int CopyHostCommandName(int row, char* buffer, int size) {
    const int k = CommandOfHostRow(row);
    if (k < 0 || buffer == nullptr || size <= 0) return 0;
    // The key text follows a tab once keys can be assigned; until then the menu text alone.
    const wchar_t* text = CommandMenuText(*FindCommand(static_cast<unsigned>(k)));
    const int units = static_cast<int>(wcslen(text));
    std::string narrow(static_cast<size_t>(units) * kEscapeLength + 1, '\0');
    *WideToText(narrow.data(), text, units) = 0;
    CopyTextBounded(buffer, narrow.c_str(), size);
    return 1;
}

int RunHostRow(EditorWindow* editor, int row) {
    const int k = CommandOfHostRow(row);
    return RunCommand(editor, static_cast<unsigned>(k >= 0 ? k : row));
}

int UpdateHostMenu(EditorWindow* editor, HMENU menu, int firstId) {
    if (!editor->area || !editor->area->HasDocument()) return 0;
    // An accepted settings sheet may have changed the keys the texts name.
    if (editor->renameHostMenu || SettingsChangedSinceMenu()) {
        RenameItems(menu, firstId);
        editor->renameHostMenu = false;
        ClearSettingsChanged();
    }
    CaretFormat format;
    const bool read = SUCCEEDED(ReadToolbarFormat(editor, &format));
    const std::vector<unsigned>& stateCommands = StateCommands();
    for (int row = 0; row < static_cast<int>(kHostMenuRows); ++row) {
        const unsigned k = static_cast<unsigned>(CommandOfHostRow(row));
        const CommandInfo& command = *FindCommand(k);
        const UINT id = static_cast<UINT>(firstId + row);
        if (command.hasState && read) {
            for (size_t i = 0; i < stateCommands.size() && i < format.states.size(); ++i)
                if (stateCommands[i] == k && format.states[i] >= 0)
                    CheckMenuItem(
                        menu, id,
                        MF_BYCOMMAND | (format.states[i] == 1 ? MF_CHECKED : MF_UNCHECKED));
        }
        if (command.enabledByEngine) {
            bool enabled = true;
            if (SUCCEEDED(editor->area->QueryCommandEnabled(command.engineName, &enabled)))
                EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
    return 1;
}
