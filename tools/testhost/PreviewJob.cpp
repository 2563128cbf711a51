/*
 * Runs the print preview twice through the editor's commands and checks it the way a user would
 * see it. The first time, the preview is paged forward and back, and the sheet area is hashed on
 * screen to compare pages. The second time, the preview is opened with Shift held and printed from
 * its Print button, and the new PDF on the test printer is reported. Between the steps it waits,
 * through PumpUntil, until the preview has closed, the editor record's print state is idle and the
 * view shows the mail again. A PrintDialogAnswer lives for the whole run. The viewer settings are
 * written before each command and left without the preview bits at the end.
 */
#include "testhost/PreviewJob.h"

#include <stdio.h>

#include <functional>
#include <set>

#include "testhost/EditWindowJob.h"
#include "testhost/HostFiles.h"
#include "testhost/HostPrint.h"
#include "testhost/PrintDialogAnswer.h"
#include "testhost/PrintedJobs.h"
#include "testhost/TestHost.h"
#include "testhost/WindowShot.h"
#include "window/EditorWindow.h"
#include "window/PrintPreview.h"

namespace {

constexpr DWORD kPreviewFlags = 0x10000 | 0x2000000;  // header block, header font
constexpr DWORD kPreviewAlways = 0x4000000;           // bit 26
constexpr DWORD kPreviewWithShift = 0x8000000;        // bit 27
// Every PumpUntil wait shares this limit.
constexpr DWORD kWaitLimitMs = 90000;                 // a step that never ends fails the run
// The hash leaves out the rows above this, so the page label and buttons do not count as part of
// the sheet.
constexpr int kPageBarHeight = 40;                    // the preview's button bar and a little

int Fail(const char* what, int code) {
    printf("print_job_error %s\n", what);
    return code;
}

// Checks done first, so a condition that is already true returns at once. Otherwise it pumps
// messages in 30 ms steps until done holds or the limit passes.
bool PumpUntil(const std::function<bool()>& done) {
    for (const DWORD since = GetTickCount(); !done();) {
        if (GetTickCount() - since > kWaitLimitMs) return false;
        PumpFor(30);
    }
    return true;
}

// After the limit it returns the last handle FindWindowW gave, which may be null.
HWND FindPreview() {
    HWND found = nullptr;
    PumpUntil([&] {
        found = FindWindowW(kPrintPreviewClass, nullptr);
        return found && IsWindowVisible(found);
    });
    return found;
}

std::string LabelOf(HWND preview) {
    char text[64] = {};
    GetDlgItemTextA(preview, kPreviewPageLabel, text, sizeof text);
    return text;
}

// The sheet below the buttons, as the display shows it once the preview has painted.
unsigned long long SheetHash(HWND preview) {
    // UpdateWindow paints anything pending, and GdiFlush empties the batched GDI calls, so the
    // screen holds the finished page before it is hashed.
    UpdateWindow(preview);
    GdiFlush();
    RECT client;
    GetClientRect(preview, &client);
    // Keeps the client area below the button bar; MapWindowPoints turns both corners into screen
    // coordinates for ScreenAreaHash.
    client.top = kPageBarHeight;
    MapWindowPoints(preview, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return ScreenAreaHash(client);
}

// Presses a button of the preview and waits until the page label says `label`.
bool Press(HWND preview, int button, const std::string& label) {
    SendMessageW(GetDlgItem(preview, button), BM_CLICK, 0, 0);
    // An empty label means that only the click is sent, with nothing waited for.
    return label.empty() || PumpUntil([&] { return LabelOf(preview) == label; });
}

// Shift as the keyboard state of this thread holds it, which is what the print command reads.
void HoldShift(bool down) {
    // GetKeyboardState and SetKeyboardState change only the calling thread's key state, not the
    // real keyboard.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Idle means no print state, no temporary HTML path, and no preview window of that class anywhere.
bool PrintIdle(EditorWindow* record) {
    return record->printState == 0 && record->tempHtmlPath.empty() &&
           !FindWindowW(kPrintPreviewClass, nullptr);
}

}  // namespace

// Adds 60 paragraphs before the last "</body>", or at the end when there is none. The last one,
// "memo 60", is what RunPreviewJob looks for to know the mail is shown again.
std::string LongMailBody(const std::string& body) {
    std::string more;
    for (int i = 1; i <= 60; ++i)
        more +=
            "<p>memo " + std::to_string(i) + ": Ueno Park, the river walk, Tokyo Tower.</p>\r\n";
    const size_t end = body.rfind("</body>");
    std::string longer = body;
    longer.insert(end == std::string::npos ? longer.size() : end, more);
    return longer;
}

int RunPreviewJob(const PmEditorFunctionTable* table, HWND window, const std::wstring& shot,
                  const std::function<std::wstring()>& bodyHtml) {
    auto* record = static_cast<EditorWindow*>(table->GetEditorObject(window));
    const std::wstring printed = PrintedFolder();
    if (!record || printed.empty()) return Fail("no editor record or test printer", 60);
    // Job names from before the run, so that only later files count as new jobs.
    const std::set<std::wstring> before = PrintedJobs(printed);
    PrintDialogAnswer dialog;

    // Bit 26: the print command previews.
    if (!WriteViewerSettings(kPreviewFlags | kPreviewAlways, "Noto Sans CJK JP", 105))
        return Fail("viewer settings", 61);
    printf("preview_command %d\n", table->ExecEditorCommand(window, 125));
    HWND preview = FindPreview();
    if (!preview) return Fail("no preview window", 62);
    const std::string first = LabelOf(preview);
    const size_t slash = first.find(" / ");
    // The label reads like "1 / 3": the page count is the number after " / ". A label without it
    // gives 0, which fails the next check.
    const int pages = slash == std::string::npos ? 0 : atoi(first.c_str() + slash + 3);
    printf("preview_pages %d\n", pages);
    if (pages < 2) return Fail("fewer than two pages", 63);
    // For 3 pages this is " / 3", so the presses wait for "2 / 3" and then "1 / 3".
    const std::string total = " / " + std::to_string(pages);
    const unsigned long long page1 = SheetHash(preview);
    if (!shot.empty())
        printf("preview_shot %s\n", SUCCEEDED(SaveWindowShot(preview, shot)) ? "saved" : "failed");
    if (!Press(preview, kPreviewNext, "2" + total)) return Fail("next page", 64);
    const unsigned long long page2 = SheetHash(preview);
    const std::string second = LabelOf(preview);
    if (!Press(preview, kPreviewPrevious, "1" + total)) return Fail("previous page", 65);
    const unsigned long long back = SheetHash(preview);
    printf("preview_labels %s|%s|%s\n", first.c_str(), second.c_str(), LabelOf(preview).c_str());
    // A hash of 0 counts as no result, so both checks print 0 for it.
    printf("preview_next_differs %d\n", page1 != 0 && page2 != page1 ? 1 : 0);
    printf("preview_back_same %d\n", back != 0 && back == page1 ? 1 : 0);
    Press(preview, kPreviewClose, "");
    if (!PumpUntil([&] { return !IsWindow(preview) && PrintIdle(record); }))
        return Fail("preview never closed", 66);
    // The view goes back from the print copy to the mail; the user prints again once it shows.
    if (!PumpUntil([&] {
            // The view counts as back on the mail once the body holds the last added paragraph and
            // no "_pmh" text.
            const std::wstring body = bodyHtml();
            return body.find(L"memo 60") != std::wstring::npos &&
                   body.find(L"_pmh") == std::wstring::npos;
        }))
        return Fail("the view never went back to the mail", 70);
    printf("preview_dialogs_after_close %d\n", dialog.answered());

    // Bit 27 with Shift held: the print command previews; the preview's Print button prints.
    if (!WriteViewerSettings(kPreviewFlags | kPreviewWithShift, "Noto Sans CJK JP", 105))
        return Fail("viewer settings", 61);
    // Shift is down only while the command runs, so the keys pressed later are not affected.
    HoldShift(true);
    const int command = table->ExecEditorCommand(window, 40119);
    HoldShift(false);
    printf("preview_command %d\n", command);
    preview = FindPreview();
    if (!preview) return Fail("no preview window with Shift", 67);
    printf("preview_pages_again %s\n", LabelOf(preview).c_str());
    Press(preview, kPreviewPrint, "");
    if (!PumpUntil([&] { return !IsWindow(preview) && PrintIdle(record); }))
        return Fail("print from the preview never ended", 68);
    std::set<std::wstring> added;
    // Each poll lists the folder again and keeps the names that were not there before.
    if (!PumpUntil([&] {
            added.clear();
            for (const std::wstring& name : PrintedJobs(printed))
                if (!before.count(name)) added.insert(name);
            return !added.empty();
        }))
        return Fail("no job reached the printer", 69);
    // Jobs leave the queue in order: a job of the closed preview would have come first.
    printf("new_jobs %u\n", static_cast<unsigned>(added.size()));
    printf("print_dialogs %d\n", dialog.answered());
    for (const HostLogLine& line : TestHost::Current().LogLines())
        printf("host_log %s\n", line.text.c_str());
    // rbegin takes the greatest new name in the set's sorted order.
    printf("printed_pdf %s\n", PrintedJobUnixPath(*added.rbegin()).c_str());
    // The settings go back to the flags without bits 26 and 27.
    WriteViewerSettings(kPreviewFlags, "Noto Sans CJK JP", 105);
    return 0;
}
