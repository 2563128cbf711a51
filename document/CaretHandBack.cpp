// Where the caret was when an HTML edit ends, as a line and column the host can place its text
// caret at: counted in the document's source, or in the host's own plain-text rendering of it.
#include <string.h>

#include "document/MailBodyPrep.h"
#include "document/MailReadBack.h"
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "window/EditorWindow.h"

namespace {

PmFnHtmlToPlainText FindPlainTextConverter() {
    auto hostModule = HostService<PmFnGetHostModule>(PmSvcGetHostModule);
    HMODULE module = hostModule ? hostModule() : nullptr;
    if (!module) return nullptr;
    return reinterpret_cast<PmFnHtmlToPlainText>(GetProcAddress(module, "HtmlToPlainText"));
}

}  // namespace

bool LocateCaret(EditorWindow* editor, int* column, int* line, bool plainText) {
    PmFnHtmlToPlainText toPlainText = nullptr;
    if (plainText && !(toPlainText = FindPlainTextConverter())) return false;
    EditingArea* area = editor->area.get();
    if (!area || !area->traits().documentAccess) return false;
    wchar_t marker[kCaretMarkerLength + 1];
    for (int i = 0; i <= kCaretMarkerLength; ++i) marker[i] = static_cast<wchar_t>(kCaretMarker[i]);
    // The marker stays in the document: the edit is over and the document is not read again.
    if (FAILED(area->InsertText(marker))) return false;
    std::wstring outer;
    if (FAILED(area->ReadDocument(&outer))) return false;
    CAddBuffer html;
    // Counted in the document as the host gets it back, declaration line included.
    if (!html.AppendWide(outer.c_str(), static_cast<int>(outer.size())) ||
        !PutPrologInFront(editor->prolog, html) || RearmRefresh(html) < 0)
        return false;
    const char* text = html.Data();
    int length = html.Length();
    if (toPlainText) {
        text = toPlainText(html.Data());
        if (!text) return false;
        length = static_cast<int>(strlen(text));
    }
    int foundColumn = 0;
    int foundLine = 0;
    if (!CountCaretPosition(text, length, plainText, &editor->caretAdvance, &foundColumn,
                            &foundLine))
        return false;
    if (column) *column = foundColumn;
    if (line) *line = foundLine;
    return true;
}
