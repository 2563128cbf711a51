/*
 * Reads the caret's format from the editing area and shows it on the toolbar; states come back in
 * the order their engine names were requested, so each lines up with its command by index.
 */
#include "window/ToolbarRefresh.h"

#include "window/CommandTable.h"
#include "window/EditorWindow.h"
#include "window/Toolbar.h"

const std::vector<unsigned>& StateCommands() {
    // Built once, on first call.
    static const std::vector<unsigned> commands = [] {
        std::vector<unsigned> list;
        for (int row = 0; row < static_cast<int>(kHostMenuRows); ++row) {
            const unsigned k = static_cast<unsigned>(CommandOfHostRow(row));
            if (FindCommand(k)->hasState) list.push_back(k);
        }
        return list;
    }();
    return commands;
}

CaretFormat StateFormatRequest() {
    CaretFormat format;
    for (unsigned k : StateCommands()) format.stateNames.push_back(FindCommand(k)->engineName);
    return format;
}

HRESULT ReadToolbarFormat(EditorWindow* editor, CaretFormat* format) {
    *format = StateFormatRequest();
    // Fails without an editing area, after the request is already filled.
    if (!editor->area) return E_FAIL;
    return editor->area->ReadCaretFormat(format);
}

void RefreshToolbar(EditorWindow* editor) {
    CaretFormat format;
    if (FAILED(ReadToolbarFormat(editor, &format))) return;
    // No font: the boxes are cleared and the button states are left as they are.
    if (format.noFont) {
        ClearToolbarBoxes(editor);
        return;
    }
    if (format.hasFace) ShowToolbarFace(editor, format.face.c_str());
    if (format.points > 0) ShowToolbarSize(editor, HtmlSizeForPoints(format.points));
    const std::vector<unsigned>& commands = StateCommands();
    // Commands beyond the returned states, or a negative state, leave their button unchanged.
    for (size_t i = 0; i < commands.size() && i < format.states.size(); ++i)
        if (format.states[i] >= 0)
            ShowToolbarButtonChecked(editor, commands[i], format.states[i] == 1);
}
