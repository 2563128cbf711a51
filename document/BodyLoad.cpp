// Slots 6, 15 and 24: a mail body from the host becomes the document of the editing area, and
// the header block and charset follow the host's later changes.
#include <string.h>

#include "document/ImageLinks.h"
#include "document/MailBodyPrep.h"
#include "document/MailCharset.h"
#include "document/MailReadBack.h"
#include "document/MailSession.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"

namespace {

constexpr int kPathSize = 260;

void ShowTooBigMessage() {
    const wchar_t* text =
        Process().englishTexts
            ? L"The size of the email text is too big to edit for the HTML mail Editor addin. "
              L"(It should not be less than 10 megabytes)"
            : L"メール本文のサイズが大きすぎてHTMLメール編集アドインで編集することが出来ません。"
              L"（10メガバイト以下でないとだめです）";
    MessageBoxW(GetActiveWindow(), text, Process().applicationTitle, MB_OK | MB_ICONERROR);
}

void StoreMailFolder(EditorWindow* editor, const char* folder) {
    char bounded[kPathSize];
    CopyTextBounded(bounded, folder ? folder : "", kPathSize);
    editor->mailFolder = bounded;
}

void StoreHeader(EditorWindow* editor, const char* header) {
    editor->headerText.Clear();
    if (header) editor->headerText.Append(header, static_cast<int>(strlen(header)));
}

}  // namespace

std::string HostBaseFolder() {
    char base[kPathSize] = {};
    if (auto getBase = HostService<PmFnGetBaseFolder>(PmSvcGetBaseFolder)) getBase(base, kPathSize);
    base[kPathSize - 1] = '\0';
    return base;
}

int LoadMailBody(EditorWindow* editor, const char* header, const char* body, const char* folder,
                 int caretMoves) {
    editor->pendingHtml.reset();
    StoreMailFolder(editor, folder);
    editor->caretAdvance = caretMoves;
    editor->caretQueryTick = 0;  // a new mail gets its own second to ask for the moves
    // A new mail: pictures the user brought into the last one are none of this one's.
    editor->userPictures.clear();
    const std::string attachFolder = GetAttachFolder(header ? header : "", HostBaseFolder().c_str(),
                                                     editor->mailFolder.c_str(), kPathSize);

    const size_t bodyLength = body ? strlen(body) : 0;
    if (bodyLength > static_cast<size_t>(kMaxMailBodyBytes)) {
        ShowTooBigMessage();
        return 0;
    }
    CAddBuffer work;
    if (!work.Append(body ? body : "", static_cast<int>(bodyLength))) return 0;
    // JIS text goes to the engine as it is, where an escape is no character; any other body is
    // turned into characters escapes and all.
    if (!HasJisEscape(work.Data(), work.Length()) && WriteAsciiEscapesAsCharacters(work) < 0)
        return 0;
    RemoveConditionalComments(work);
    if (DisarmRefresh(work) < 0) return 0;
    // The engines give back a document's elements without its declaration and the comments
    // before them: kept for the save.
    editor->prolog = LeadingProlog(work.Data(), work.Length());
    if (!attachFolder.empty() &&
        LocalizeImageLinks(work, 0, attachFolder.c_str(), LinkDirection::kLoad, false) < 0)
        return 0;

    editor->caretPoint = POINT{-1, -1};
    const int images = CountQuotedImages(work.Data(), work.Length());
    editor->imagesPending = images > 0 ? images + 1 : 0;

    const char* styleSheet = Settings().styleSheet;
    const int styleLength = static_cast<int>(strnlen(styleSheet, kStyleSheetSize));
    if (styleLength > 0 &&
        InjectStyleSheet(work, styleSheet, styleLength,
                         HasJisEscape(body ? body : "", static_cast<int>(bodyLength))) < 0)
        return 0;

    StoreHeader(editor, header);
    if (!editor->bodyOnly && editor->headerPane) FillHeaderPane(editor);
    WriteTempHtml(editor, work);
    return 1;
}

int UpdateDocumentCharset(EditorWindow* editor) {
    if (!editor->area || !editor->area->traits().documentAccess) return 0;
    const std::string name = MailCharsetNameFromHeader(editor->headerText.Data());
    if (name.empty()) return 0;
    bool known = false;
    for (int row = 0; row < kMailCharsetCount; ++row)
        if (const MailCharset* charset = MailCharsetRow(row); charset && name == charset->name)
            known = true;
    if (!known) return 0;
    std::wstring current;
    const std::wstring wanted(name.begin(), name.end());  // the names are ASCII
    if (FAILED(editor->area->GetCharset(&current)) ||
        _wcsicmp(current.c_str(), wanted.c_str()) == 0)
        return 0;
    return SUCCEEDED(editor->area->PutCharset(wanted.c_str())) ? 1 : 0;
}

int SetMailHeaders(EditorWindow* editor, const char* header, const char* folder) {
    StoreMailFolder(editor, folder);
    StoreHeader(editor, header);
    if (!editor->bodyOnly && editor->headerPane) UpdateHeaderPane(editor);
    const int changed = UpdateDocumentCharset(editor);
    if (editor->area && editor->area->traits().documentAccess)
        CheckImageAttach(editor, true, false);
    return changed;
}

int ReplaceMail(EditorWindow* editor, const char* header, const char* body, const char* folder) {
    if (editor->area && editor->area->traits().documentAccess) {
        std::wstring outer;
        bool differs = false;
        if (SUCCEEDED(editor->area->ReadBodyOuter(&outer)) && !outer.empty()) {
            CAddBuffer current;
            current.AppendWide(outer.c_str(), static_cast<int>(outer.size()));
            const size_t length = body ? strlen(body) : 0;
            differs = static_cast<size_t>(current.Length()) != length ||
                      memcmp(current.Data(), body ? body : "", length) != 0;
        }
        if (differs) {
            editor->area->LeaveDesignMode();
            LoadMailBody(editor, header, body, folder, 0);
        }
    }
    return SetMailHeaders(editor, header, folder);
}
