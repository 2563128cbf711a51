/*
 * Sets up a mail folder for the sample mail, loads the mail into an editor window, edits it
 * through the keyboard and FormatLikeAUser, saves it through PreSaveMail, and writes the saved
 * header and HTML to files. The HostMail record from CurrentMail() gets its table, folder and
 * header before the editor window exists, and its editor handle is set once the window is created
 * and cleared before the window is closed. Each step that fails prints one error line and returns
 * its own code, from 20 to 29. Editing starts only after WaitReady, and the saved mail is read
 * only after PreSaveMail.
 */
#include "testhost/MailJob.h"

#include <stdio.h>

#include <vector>

#include "testhost/EditWindowJob.h"
#include "testhost/FormatSteps.h"
#include "testhost/HostFiles.h"
#include "testhost/HostMail.h"
#include "testhost/KeyPress.h"
#include "testhost/TestHost.h"
#include "testhost/WindowShot.h"
#include "window/EditorWindow.h"

namespace {

// These are copied from the sample folder into the mail's Attach folder, and each gets an X-Attach
// header line in this order.
constexpr const char* kPictures[] = {"sakura.png", "tower.png"};

// Polls every 20 ms until the editor record exists, its document is ready and the engine is not
// busy. The unsigned tick difference stays correct when GetTickCount wraps. Returns false once
// timeoutMs has passed.
bool WaitReady(const PmEditorFunctionTable* table, HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        auto* record = static_cast<EditorWindow*>(table->GetEditorObject(window));
        if (record && record->documentReady && table->IsEngineBusy(window) == 0) break;
        if (GetTickCount() - start >= timeoutMs) return false;
        PumpFor(20);
    }
    PumpFor(800);  // the pictures are checked and drawn
    return true;
}

// Reads in two passes. The first call, with a one-byte buffer, only learns the length. The second
// fills a buffer of length+1 that leaves room for the terminator. header chooses between the
// header getter and the HTML getter, which also takes the folder.
std::string Read(const PmEditorFunctionTable* table, HWND window, const std::string& folder,
                 bool header) {
    char probe[1];
    const int length = header ? table->GetMailHeader(window, probe, 1)
                              : table->GetMailHtml(window, probe, 1, folder.c_str());
    // A zero or negative length gives an empty string, which RunMailJob treats as a failed save.
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (header)
        table->GetMailHeader(window, text.data(), length + 1);
    else
        table->GetMailHtml(window, text.data(), length + 1, folder.c_str());
    // Drops the terminator's slot, so the size equals the reported length.
    text.resize(static_cast<size_t>(length));
    return text;
}

int Fail(const char* what, int code) {
    printf("mail_job_error %s\n", what);
    return code;
}

}  // namespace

int RunMailJob(const PmEditorFunctionTable* table, HWND hostWindow, const MailJobOptions& options) {
    // The mail folder as the mail client keeps it: pictures in its "Attach" folder, one X-Attach
    // header each.
    HostMail& mail = CurrentMail();
    mail.table = table;
    mail.folder = "Mail\\Sample";
    const std::wstring base = TestHost::Current().BaseFolder();
    // CreateDirectoryW makes only one level at a time, so each level is created in turn. A folder
    // that already exists makes the call fail, and that failure is not checked.
    CreateDirectoryW((base + L"Mail").c_str(), nullptr);
    CreateDirectoryW((base + L"Mail\\Sample").c_str(), nullptr);
    CreateDirectoryW((base + L"Mail\\Sample\\Attach").c_str(), nullptr);
    std::string header = MailTextOfUtf8(ReadFileBytes(options.sampleDir + L"header.txt"));
    for (const char* picture : kPictures) {
        const std::wstring name = Wide932(picture);
        if (!CopyFileW((options.sampleDir + name).c_str(),
                       (base + L"Mail\\Sample\\Attach\\" + name).c_str(), FALSE))
            return Fail("copy picture", 20);
        // For example, the header gains "X-Attach: Attach\sakura.png" and then "X-Attach:
        // Attach\tower.png", each ending in CRLF.
        header += std::string("X-Attach: Attach\\") + picture + "\r\n";
    }
    // The blank line ends the header block.
    header += "\r\n";
    mail.header = header;
    const std::string body = MailTextOfUtf8(ReadFileBytes(options.sampleDir + L"body.html"));
    // Only an empty body stops the run; an empty header.txt goes on with just the X-Attach lines.
    if (body.empty()) return Fail("read body", 21);

    ShowWindow(hostWindow, SW_SHOW);
    SetForegroundWindow(hostWindow);
    HWND window = table->CreateEditorWindow(hostWindow);
    if (!window) return Fail("create", 22);
    mail.editor = window;
    RECT client{};
    GetClientRect(hostWindow, &client);
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    table->ShowEditorWindow(window);
    if (!table->LoadMailBody(window, header.c_str(), body.c_str(), mail.folder.c_str(), 0))
        return Fail("load", 23);
    if (!WaitReady(table, window, 30000)) return Fail("not ready", 24);
    printf("editing_area %s\n", EditingAreaKind(table, window));
    printf("loaded_bytes %zu\n", body.size());
    if (!options.shotBefore.empty() && FAILED(SaveWindowShot(hostWindow, options.shotBefore)))
        return Fail("screenshot before", 25);

    // The caret starts at the top of the body, before the first picture: delete that picture,
    // make the first word bold, and add a line at the end, through the keyboard.
    SetForegroundWindow(hostWindow);
    // The keys go to whichever window holds the focus, so the engine window must have it first;
    // the pump lets the focus change take effect.
    SetFocus(table->GetEngineWindow(window));
    PumpFor(300);
    // Ctrl+Home goes to the top, and Shift+Right selects the first picture for Delete. Down and
    // Home go to the next line's start, Shift+Right twice selects two characters, and Ctrl+B makes
    // them bold.
    PressKey(VK_HOME, 1, {VK_CONTROL});
    PressKey(VK_RIGHT, 1, {VK_SHIFT});
    PressKey(VK_DELETE);
    PressKey(VK_DOWN);
    PressKey(VK_HOME);
    PressKey(VK_RIGHT, 2, {VK_SHIFT});
    PressKey('B', 1, {VK_CONTROL});
    // FormatLikeAUser gets a reader of the editor's current mail HTML, so it can look at the
    // result of each step.
    FormatLikeAUser(table, hostWindow, window, options.colourMenuShot,
                    [&] { return Read(table, window, mail.folder, false); });
    PressKey(VK_END, 1, {VK_CONTROL});
    // The leading newline starts a new line after Ctrl+End.
    const std::string line = MailTextOfUtf8("\nP.S. 写真をもう一枚添付します。");
    printf("insert_text %d\n", table->InsertText(window, line.c_str()));
    const std::wstring stamp = options.sampleDir + L"inserted-stamp.png";
    printf("insert_image %d\n", table->InsertImage(window, Narrow932(stamp).c_str()));
    PumpFor(800);

    printf("pre_save %d\n", table->PreSaveMail(window));
    const std::string savedHeader = Read(table, window, mail.folder, true);
    const std::string savedMail = Read(table, window, mail.folder, false);
    // The saved mail must start with the header and be longer than it: the HTML is everything
    // after the header's bytes.
    if (savedHeader.empty() || savedMail.size() <= savedHeader.size()) return Fail("save", 26);
    const std::string savedHtml = savedMail.substr(savedHeader.size());
    printf("saved_header_bytes %zu\n", savedHeader.size());
    printf("saved_html_bytes %zu\n", savedHtml.size());
    printf("attach_requests %zu\n", mail.attachRequests.size());
    // The result is kept until the files and the screenshot are written, so they exist even when
    // the saved HTML fails the check.
    const int unformatted = CheckFormattedHtml(savedHtml);
    if (!WriteFileBytes(options.savedHeader, savedHeader) ||
        !WriteFileBytes(options.savedHtml, savedHtml))
        return Fail("write saved files", 27);
    if (!options.shotAfter.empty() && FAILED(SaveWindowShot(hostWindow, options.shotAfter)))
        return Fail("screenshot after", 28);
    mail.editor = nullptr;
    table->CloseEditorWindow(window);
    return unformatted ? Fail("formatting not in the saved mail", 29) : 0;
}
