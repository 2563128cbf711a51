// Slots 22, 16 and 7: handing the edited mail back to the host. Pictures become attachments
// first, then the header block (with the pane's fields) and the document follow in one text.
#include <string.h>

#include <string>

#include "document/ImageLinks.h"
#include "document/MailBodyPrep.h"
#include "document/MailReadBack.h"
#include "document/MailSession.h"
#include "engine/EditorBrowser.h"
#include "engine/EngineBridge.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
#include "platform/htmlview/HtmlView.h"
#include "text/JsonString.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"

namespace {

constexpr int kPathSize = 260;

// Copies text and its zero when they fit; the output otherwise stays an empty text.
int CopyOut(const CAddBuffer& text, char* output, int capacity) {
    if (output && text.Length() < capacity) memcpy(output, text.Data(), text.Length() + 1);
    return text.Length();
}

// The engine library's document, as extended Shift_JIS with the body start tag the host stores.
bool ReadEngineDocument(EditorWindow* editor, CAddBuffer& html) {
    if (!Engine()) return false;
    BSTR source = Engine()->GetDocumentSourceBSTR(editor->edgeInstance);
    if (!source) return false;
    const std::wstring decoded =
        DecodeJsonString(source, SysStringLen(source));
    SysFreeString(source);
    if (!html.AppendWide(decoded.c_str(), static_cast<int>(decoded.size())) && !decoded.empty())
        return false;
    if (!PutPrologInFront(editor->prolog, html)) return false;
    if ((Settings().detail & kDetailEdgeDesignMode) == 0 && !MakeBodyEditable(html, false))
        return false;
    if (DocumentDiffers(html.Data(), html.Length(), editor->loadedHtml.Data(),
                        editor->loadedHtml.Length())) {
        if (auto modified = HostService<PmFnSetModified>(PmSvcSetModified)) modified(1);
        editor->loadedHtml.Clear();
        editor->loadedHtml.Append(html.Data(), html.Length());
    }
    return true;
}

bool ReadViewDocument(EditorWindow* editor, CAddBuffer& html) {
    pmv::Document* document = editor->mshtmlView ? editor->mshtmlView->GetDocument() : nullptr;
    std::wstring outer;
    if (!document || FAILED(document->GetTopOuterHtml(&outer))) return false;
    if (!html.AppendWide(outer.c_str(), static_cast<int>(outer.size())) && !outer.empty())
        return false;
    return PutPrologInFront(editor->prolog, html) != 0;
}

}  // namespace

int PreSaveMail(EditorWindow* editor) {
    if (editor->mshtmlView) HostLog(0, "HtmlEditor: PreSaveMail");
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
    const bool read =
        editor->edgeInstance ? ReadEngineDocument(editor, html) : ReadViewDocument(editor, html);
    if (!read || RearmRefresh(html) < 0) return 0;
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
