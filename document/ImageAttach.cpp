// Pictures and attachments of the mail being edited: the image check over the live document,
// the removal offer after a delete, and inserting a picture at the caret.
#include <string.h>

#include <string>
#include <vector>

#include "document/ImageLinks.h"
#include "document/MailSession.h"
#include "process/Clock.h"
#include "process/ProcessState.h"
#include "platform/ScopedWin.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// Limit handed to GetAttachFolder when the removal offer works out the attach folder; the check
// pass in RunImageCheck works with its own, larger limit.
constexpr int kPathSize = 260;

// Shared by every editor window: a second pass never starts a third, and a declined question is
// not asked again at once by whichever window checks next.
bool g_secondPassRunning = false;
// Tick of the last declined or suppressed broken-link question. AskBroken stays quiet while the
// current tick is within 200 of it, and each question it suppresses moves the stamp forward. For
// example, declined at 1000, a link at 1150 is skipped and stamps 1150, so one at 1300 is skipped
// too.
unsigned long g_lastDeclinedTick = 0;

// Read and write sharing lets a picture still held open for writing by another program be
// compared.
ScopedKernelHandle OpenForReading(const char* path) {
    WIDETEXT wide(path);
    return ScopedKernelHandle(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Whether two files hold the same bytes; read in steps, so a large picture costs no memory.
bool FilesHaveSameContent(const char* path, const char* other) {
    ScopedKernelHandle a = OpenForReading(path);
    ScopedKernelHandle b = OpenForReading(other);
    LARGE_INTEGER sizeA{}, sizeB{};
    // A file that cannot be opened or sized, or whose size differs, counts as different before any
    // byte is read.
    if (!a || !b || !GetFileSizeEx(a.get(), &sizeA) || !GetFileSizeEx(b.get(), &sizeB) ||
        sizeA.QuadPart != sizeB.QuadPart) {
        return false;
    }
    std::vector<char> bufferA(0x10000), bufferB(0x10000);
    for (;;) {
        DWORD readA = 0, readB = 0;
        // Each step reads the same amount from both files. A short read on one side only means
        // different content; both reaching end of file with every step matched means equal.
        if (!ReadFile(a.get(), bufferA.data(), static_cast<DWORD>(bufferA.size()), &readA,
                      nullptr) ||
            !ReadFile(b.get(), bufferB.data(), static_cast<DWORD>(bufferB.size()), &readB,
                      nullptr) ||
            readA != readB) {
            return false;
        }
        if (readA == 0) return true;
        if (memcmp(bufferA.data(), bufferB.data(), readA) != 0) return false;
    }
}

// Null when the host offers no owner service, and the box then has no owner.
HWND OwnerWindow() {
    auto owner = HostService<PmFnGetOwnerWindow>(PmSvcGetOwnerWindow);
    return owner ? owner() : nullptr;
}

// The host's begin and end services bracket the box, but each is called only if the host provides
// it.
int AskAroundModal(const std::wstring& text, UINT style) {
    if (auto before = HostService<PmFnVoid>(PmSvcBeginModal)) before();
    const int answer = MessageBoxW(OwnerWindow(), text.c_str(), Process().applicationTitle, style);
    if (auto after = HostService<PmFnVoid>(PmSvcEndModal)) after();
    return answer;
}

// A text that does not convert gives an empty string rather than a null.
std::wstring Widened(const char* text) {
    WIDETEXT wide(text);
    return wide.Get() ? std::wstring(wide.Get()) : std::wstring();
}

// Reads the part of the document the check looks at, as extended Shift_JIS.
bool ReadCheckedHtml(EditorWindow* editor, bool wholeBody, CAddBuffer& html) {
    std::wstring text;
    if (!editor->area || FAILED(editor->area->ReadBody(!wholeBody, &text))) return false;
    // An append that reports zero counts as a failure only when there was text to append, so an
    // empty body still reads successfully.
    return html.AppendWide(text.c_str(), static_cast<int>(text.size())) != 0 || text.empty();
}

// Binds one pass of the image check to this editor window and the host. It covers file tests, the
// host's attach and path services, the questions and writing the changed HTML back to the area.
class DocumentCheckSite : public ImageCheckSite {
public:
    DocumentCheckSite(EditorWindow* editor, bool wholeBody)
        : editor_(editor), wholeBody_(wholeBody) {}

    const char* HeaderText() override { return editor_->headerText.Data(); }
    std::string BaseFolder() override { return HostBaseFolder(); }
    std::string MailFolder() override { return editor_->mailFolder; }

    bool FileExists(const char* path) override {
        // A network location is never touched on behalf of mail content.
        if ((path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'))
            return false;
        WIDETEXT wide(path);
        // A directory of the picture's name is not a file.
        const DWORD attributes = GetFileAttributesW(wide);
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    bool BroughtByUser(const char* path) override {
        return PathListed(editor_->userPictures, path);
    }

    bool SameContent(const char* path, const char* other) override {
        return FilesHaveSameContent(path, other);
    }

    bool AddAttach(const char* path) override {
        auto add = HostService<PmFnAddAttach>(PmSvcAddAttach);
        return add && add(path) != 0;
    }

    void RewriteNewPath(char* buffer, int size) override {
        if (auto rewrite = HostService<PmFnRewriteAttachPath>(PmSvcRewriteAttachPath))
            rewrite(buffer, size);
        // Terminated at its last byte whatever the host wrote, since the host may fill the whole
        // buffer.
        buffer[size - 1] = '\0';
    }

    bool WriteBack(const char* html, int length) override {
        CAddBuffer wide;
        if (!WideCopyOf(html, length, wide)) return false;
        if (!editor_->area) return false;
        // The same flag as the read, so the part written back is the part that was read.
        const HRESULT hr = editor_->area->WriteBody(!wholeBody_, wide.WideData());
        if (SUCCEEDED(hr)) return true;
        Log(editor_->area->WriteFailureText(!wholeBody_, hr).c_str());
        return false;
    }

    bool AskDeleteBrokenLink(const char* path) override {
        std::wstring text =
            Process().englishTexts
                ? L"The image file link in the HTML mail is broken. Do you want to delete this "
                  L"broken img tag?\n\nBroken link file name = "
                : L"HTMLメール中の画像ファイルが削除されてリンク切れになっています。"
                  L"リンク切れになってるIMGタグを削除しますか？\n\nリンク切れのファイル名 = ";
        text += Widened(path);
        return AskAroundModal(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    void ShowAttachFailed(const char* path) override {
        std::wstring text =
            Process().englishTexts
                ? L"Failed to attach the linked image file. The image link is probably be "
                  L"broken.\n\nfile name = "
                : L"画像ファイルを添付ファイル化するのに失敗しました。"
                  L"画像はたぶんリンク切れになります。\n\nファイル名 = ";
        text += Widened(path);
        MessageBoxW(OwnerWindow(), text.c_str(), Process().applicationTitle, MB_OK | MB_ICONERROR);
    }

    void Log(const char* line) override { HostLog(0, "%s", line); }
    unsigned long TickCount() override { return EditorTicks(); }

private:
    EditorWindow* editor_;
    bool wholeBody_;
};

std::string AttachFolderOf(EditorWindow* editor) {
    return GetAttachFolder(editor->headerText.Data(), HostBaseFolder().c_str(),
                           editor->mailFolder.c_str(), kPathSize);
}

}  // namespace

// Returns 1 when the document changed. Returns 0 when a check is already running on this window or
// the body cannot be read.
int CheckImageAttach(EditorWindow* editor, bool wholeBody, bool prompt) {
    if (editor->imageCheckRunning) return 0;
    editor->imageCheckRunning = true;
    // An area without document access can only be read whole.
    if (!editor->area || !editor->area->traits().documentAccess) wholeBody = true;
    CAddBuffer html;
    if (!ReadCheckedHtml(editor, wholeBody, html)) {
        editor->imageCheckRunning = false;
        return 0;
    }
    DocumentCheckSite site(editor, wholeBody);
    const ImageCheckResult result =
        RunImageCheck(html, wholeBody, prompt, site, &g_lastDeclinedTick);
    // Cleared before the second pass, or the recursive call below would find the flag set and
    // return 0 at once.
    editor->imageCheckRunning = false;
    bool changed = result.changed;
    // A second pass is due after an attach made while the mail already had attachments. It runs
    // over the whole body without questions, and the shared flag keeps it from starting a third.
    if (result.secondPassDue && !g_secondPassRunning) {
        g_secondPassRunning = true;
        if (CheckImageAttach(editor, true, false)) changed = true;
        g_secondPassRunning = false;
    }
    return changed ? 1 : 0;
}

int ListAttachedImages(EditorWindow* editor, CAddBuffer& list) {
    const std::string folder = AttachFolderOf(editor);
    // Returns 0 when there is no attach folder or the host cannot remove attachments, since there
    // is nothing to offer then. Returns -1 when the body cannot be read or converted.
    if (folder.empty() || !HostService<PmFnRemoveAttachments>(PmSvcRemoveAttachments)) return 0;
    // The offer compares the body's pictures before and after the command.
    std::wstring body;
    if (!editor->area || FAILED(editor->area->ReadBody(false, &body))) return -1;
    CAddBuffer html;
    if (!html.AppendWide(body.c_str(), static_cast<int>(body.size())) && !body.empty()) return -1;
    if (LocalizeImageLinks(html, 0, folder.c_str(), LinkDirection::kSave, true) < 0) return -1;
    return ListImagesInFolder(html.Data(), html.Length(), folder.c_str(), list);
}

void OfferAttachmentRemoval(EditorWindow* editor, const CAddBuffer& oldList, int oldCount) {
    CAddBuffer newList;
    const int newCount = ListAttachedImages(editor, newList);
    // Only a drop in the picture count leads to the offer, and a failed listing gives none.
    if (newCount < 0 || newCount >= oldCount) return;
    std::string paths;
    CAddBuffer removal;
    int questionCount = 0;
    const int removalCount = CollectRemovedImages(oldList.Data(), oldCount, newList.Data(),
                                                  newCount, &paths, removal, &questionCount);
    if (questionCount == 0) return;
    std::wstring text =
        L"HTMLメール中から削除されたイメージを添付ファイルからも取り消しますか？\n\n"
        L"取り消す添付ファイル = ";
    text += Widened(paths.c_str());
    // A Yes with nothing removable leaves the attachments as they are.
    if (AskAroundModal(text, MB_YESNO | MB_ICONQUESTION) != IDYES || removalCount == 0) return;
    // The removal buffer holds removalCount zero-terminated paths back to back; the host takes
    // them as an array of pointers.
    std::vector<const char*> entries;
    for (const char* p = removal.Data(); static_cast<int>(entries.size()) < removalCount;
         p += strlen(p) + 1)
        entries.push_back(p);
    if (auto remove = HostService<PmFnRemoveAttachments>(PmSvcRemoveAttachments))
        remove(entries.data(), removalCount);
}

int InsertImage(EditorWindow* editor, const char* path) {
    WIDETEXT widePath(path ? path : "");
    // Recorded before the insert and the check, so the check that follows can find the picture
    // among the user's pictures.
    RememberUserPicture(editor, path ? path : "");
    if (!editor->area || FAILED(editor->area->InsertImage(widePath))) return 0;
    // Where the area's document can be read at the caret, only the new picture's element is
    // checked, and the caret stays where the host put it.
    const bool atCaret = editor->area->traits().documentAccess;
    if (atCaret) KeepCaretPlacedByHost(editor);
    // With caret access only the new element is checked, and otherwise the whole body. The result
    // is 1 once the insert succeeded, whatever the check did.
    CheckImageAttach(editor, !atCaret, false);
    return 1;
}
