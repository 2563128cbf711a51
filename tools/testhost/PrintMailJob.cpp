/*
 * Prints the sample mail to the test printer through the editor library's SeamPrintMail export, or
 * hands the window to RunPreviewJob when options.preview is set. The HostPrint record and the
 * viewer settings are filled before the editor window is created. After loading, it waits for the
 * editing area and then for the body to appear through SeamBodyHtml. A print run is over when the
 * editor record is idle and a new job file shows up in the printer folder. Each failing step
 * prints one error line with its own code.
 */
#include "testhost/PrintMailJob.h"

#include <oleauto.h>
#include <stdio.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "testhost/EditWindowJob.h"
#include "testhost/HostFiles.h"
#include "testhost/HostPrint.h"
#include "testhost/PrintDialogAnswer.h"
#include "testhost/PrintedJobs.h"
#include "testhost/PreviewJob.h"
#include "testhost/TestHost.h"
#include "window/EditorWindow.h"

namespace {

// Both are looked up by name in the editor module; only SeamPrintMail is required.
typedef int(PMCALL* PrintMailFn)(HWND window, int preview);
typedef BSTR(PMCALL* BodyHtmlFn)(HWND window);

// The header lines the host prints above the mail: a To: line long enough to wrap, and
// characters that code page 932 does not hold (they travel as escapes).
constexpr char kPrintHeaderUtf8[] =
    "From: 佐藤 花子 <hanako@example.jp>\n"
    "To: 山田 太郎 <taro@example.jp>, 鈴木 一郎 <ichiro@example.jp>, 高橋 美咲 "
    "<misaki@example.jp>, 田中 健太 <kenta@example.jp>, 伊藤 直子 <naoko@example.jp>, 渡辺 "
    "翔 <sho@example.jp>, 中村 優子 <yuko@example.jp>, 小林 大輔 <daisuke@example.jp>\n"
    "Subject: 東京散策のご報告 café 𠮷野家\n"
    "Date: Sun, 13 Dec 2026 10:00:00 +0900\n";
constexpr char kAttachListUtf8[] = "sakura.png (12 KB)\ntower.png (20 KB)\n";

int Fail(const char* what, int code) {
    printf("print_job_error %s\n", what);
    return code;
}

}  // namespace

int RunPrintJob(const PmEditorFunctionTable* table, HWND hostWindow, HMODULE editor,
                const PrintJobOptions& options) {
    auto printMail = reinterpret_cast<PrintMailFn>(GetProcAddress(editor, "SeamPrintMail"));
    if (!printMail) return Fail("no print entry in this editor library", 40);
    const std::wstring printed = PrintedFolder();
    if (printed.empty()) return Fail("no test printer (PMH_PRINT_OUT)", 41);

    HostPrint& host = CurrentHostPrint();
    host.headerView = 1;
    host.header = MailTextOfUtf8(kPrintHeaderUtf8);
    host.charset = "iso-2022-jp";
    host.attachments = MailTextOfUtf8(kAttachListUtf8);
    // These are the preview run's flags without the bits that turn the print command into a
    // preview.
    if (!WriteViewerSettings(0x10000 | 0x2000000, "Noto Sans CJK JP", 105))
        return Fail("viewer settings", 42);

    const std::string header = MailTextOfUtf8(ReadFileBytes(options.sampleDir + L"header.txt"));
    std::string body = MailTextOfUtf8(ReadFileBytes(options.sampleDir + L"body.html"));
    if (body.empty()) return Fail("read body", 43);
    // The longer body gives the preview several pages to move through.
    if (options.preview) body = LongMailBody(body);
    ShowWindow(hostWindow, SW_SHOW);
    HWND window = table->CreateEditorWindowBare(hostWindow);
    if (!window) return Fail("create", 44);
    RECT client{};
    GetClientRect(hostWindow, &client);
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    table->ShowEditorWindow(window);
    // The extra CRLF is the blank line that ends the header block; no mail folder is given.
    if (!table->LoadMailBody(window, (header + "\r\n").c_str(), body.c_str(), "", 0))
        return Fail("load", 45);
    if (!WaitEditingAreaReady(table, window, 30000)) return Fail("not ready", 46);
    // The engine library reports ready before its document holds the mail: wait for the body.
    auto bodyHtml = reinterpret_cast<BodyHtmlFn>(GetProcAddress(editor, "SeamBodyHtml"));
    // Waits until the body HTML holds a "<p>". Without a SeamBodyHtml export the loop ends at
    // once. SysFreeString ignores null.
    for (const DWORD since = GetTickCount();;) {
        BSTR html = bodyHtml ? bodyHtml(window) : nullptr;
        const bool shown = html && wcsstr(html, L"<p>");
        SysFreeString(html);
        if (shown || !bodyHtml) break;
        if (GetTickCount() - since > 30000) return Fail("body not shown", 50);
        PumpFor(50);
    }
    printf("editing_area %s\n", EditingAreaKind(table, window));
    if (options.preview) {
        // The preview path closes the window itself and returns the preview's code; it never
        // reaches printMail.
        const int code = RunPreviewJob(table, window, options.previewShot, [&] {
            BSTR html = bodyHtml ? bodyHtml(window) : nullptr;
            std::wstring text = html ? html : L"";
            SysFreeString(html);
            return text;
        });
        table->CloseEditorWindow(window);
        return code;
    }

    const std::set<std::wstring> before = PrintedJobs(printed);
    PrintDialogAnswer dialog;
    const int started = printMail(window, 0);
    printf("print_command %d\n", started);
    if (started != 1) return Fail("print command", 47);
    // The print runs on the window's timers: it is over when the window is idle again.
    auto* record = static_cast<EditorWindow*>(table->GetEditorObject(window));
    const DWORD start = GetTickCount();
    // A null record skips the wait.
    while (record && (record->printState != 0 || !record->tempHtmlPath.empty())) {
        if (GetTickCount() - start > 60000) return Fail("print never ended", 48);
        PumpFor(50);
    }
    printf("print_dialogs %d\n", dialog.answered());
    for (const HostLogLine& line : TestHost::Current().LogLines())
        printf("host_log %s\n", line.text.c_str());
    // The 90 s limit counts from the start of the print, not from the end of the wait above. When
    // more than one new file appears, the last in the set's sorted order is kept.
    std::wstring job;
    while (job.empty()) {
        for (const std::wstring& name : PrintedJobs(printed))
            if (!before.count(name)) job = name;
        if (!job.empty()) break;
        if (GetTickCount() - start > 90000) return Fail("no job reached the printer", 49);
        PumpFor(100);
    }
    printf("printed_pdf %s\n", PrintedJobUnixPath(job).c_str());
    table->CloseEditorWindow(window);
    return 0;
}
