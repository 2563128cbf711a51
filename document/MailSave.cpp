// Slots 22, 16 and 7: handing the edited mail back to the host. Pictures become attachments
// first, then the header block (with the pane's fields) and the document follow in one text.
#include <string.h>

#include <string>

#include "document/ImageLinks.h"
#include "document/MailBodyPrep.h"
#include "document/MailReadBack.h"
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"

namespace {

constexpr int kPathSize = 260;

// Copies text and its zero when they fit; the output otherwise stays an empty text.
int CopyOut(const CAddBuffer& text, char* output, int capacity) {
    if (output && text.Length() < capacity) memcpy(output, text.Data(), text.Length() + 1);
    return text.Length();
}

// The editing area's document, as extended Shift_JIS with the prolog and the body start tag
// the host stores.
bool ReadAreaDocument(EditorWindow* editor, CAddBuffer& html) {
    if (!editor->area) return false;
    std::wstring text;
    if (FAILED(editor->area->ReadDocument(&text))) return false;
    if (!html.AppendWide(text.c_str(), static_cast<int>(text.size())) && !text.empty())
        return false;
    if (!PutPrologInFront(editor->prolog, html)) return false;
    const EditingArea::Traits traits = editor->area->traits();
    if (traits.bodyEditableByAttribute && !MakeBodyEditable(html, false)) return false;
    if (traits.comparesSourceForModified &&
        DocumentDiffers(html.Data(), html.Length(), editor->loadedHtml.Data(),
                        editor->loadedHtml.Length())) {
        if (auto modified = HostService<PmFnSetModified>(PmSvcSetModified)) modified(1);
        editor->loadedHtml.Clear();
        editor->loadedHtml.Append(html.Data(), html.Length());
    }
    return true;
}

}  // namespace

int PreSaveMail(EditorWindow* editor) {
    if (const char* line = editor->area ? editor->area->PreSaveLogLine() : nullptr)
        HostLog(0, "%s", line);
    CheckImageAttach(editor, true, true);
    return 1;
}

int GetMailHeader(EditorWindow* editor, char* output, int capacity) {
    if (output && capacity > 0) output[0] = '\0';
    // Ended first, so that a field the pane adds goes in before the empty line.
    if (!EndHeaderBlock(editor->headerText)) return 0;
    SyncHeaderFields(editor);
    return CopyOut(editor->headerText, output, capacity);
}

int GetMailHtml(EditorWindow* editor, char* output, int capacity, const char* folder) {
    if (output && capacity > 0) output[0] = '\0';
    if (!EndHeaderBlock(editor->headerText)) return 0;
    SyncHeaderFields(editor);
    CAddBuffer html;
    if (!ReadAreaDocument(editor, html) || RearmRefresh(html) < 0) return 0;
    CAddBuffer mail;
    const int headerLength = editor->headerText.Length();
    if (!mail.Append(editor->headerText.Data(), headerLength) ||
        (!mail.Append(html.Data(), html.Length()) && html.Length() > 0))
        return 0;
    const std::string attachFolder = GetAttachFolder(
        editor->headerText.Data(), HostBaseFolder().c_str(), folder ? folder : "", kPathSize);
    if (!attachFolder.empty() && LocalizeImageLinks(mail, headerLength, attachFolder.c_str(),
                                                    LinkDirection::kSave, false) < 0)
        return 0;
    return CopyOut(mail, output, capacity);
}
