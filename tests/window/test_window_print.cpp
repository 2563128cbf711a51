// Printing with the header block on a real editor window of the test copy of the editor library
// (IE-engine view, body-only mode): when the print copy is declined, what it holds, the
// waiting text, a second request, and the copy's removal with the view back on the document;
// the printer chosen in the system's print dialog, and a cancelled dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "PmHtmlEditApi.h"
#include "WindowFixture.h"
#include "testhost/HostFiles.h"
#include "testhost/HostPrint.h"
#include "testhost/PrintedJobs.h"
#include "testhost/DialogDriver.h"
#include "window/PrintPreview.h"

namespace window_tests {
namespace {

using SeamPrint = int(PMCALL*)(HWND, int);

// Every test runs against the test copy of the editor library in fixtures\seam and looks up two of
// its exports. Viewer settings are removed before and after each test, so each test writes only
// what it needs.
class WindowPrint : public WindowTest {
protected:
    void SetUp() override {
        RemoveViewerSettings();
        EditorSetup setup;
        setup.editorFolder = ProgramFolder() + L"fixtures\\seam";
        Enter(setup);
        if (HasFatalFailure()) return;
        // prepare_ builds the print copy and returns 1 if it made it, 0 if it declined. print_
        // runs the print command and returns its answer.
        prepare_ = reinterpret_cast<SeamPrint>(
            GetProcAddress(host_->EditorModule(), "SeamPrintWithHeader"));
        print_ =
            reinterpret_cast<SeamPrint>(GetProcAddress(host_->EditorModule(), "SeamPrintMail"));
        ASSERT_TRUE(prepare_ && print_) << "the test copy of the editor library";
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The library without the list export is loaded at most once, by the first case that needs
        // it, and is freed only here.
        if (noList_) FreeLibrary(noList_);
        RemoveViewerSettings();
    }

    // A window showing a mail, its document loaded.
    HWND Shown(bool bodyOnly) {
        // The window is created and shown, and the mail is loaded. A failed create or load gives
        // nullptr.
        HWND h = Create(bodyOnly);
        if (!h) return nullptr;
        table_->ShowEditorWindow(h);
        if (table_->LoadMailBody(h, "Subject: s\r\n\r\n", "<p>BODY</p>", "", 0) != 1)
            return nullptr;
        EditorWindow* rec = Record(h);
        // Waits up to 30 s for the document to be ready and the engine to be idle. The window is
        // returned even if the wait runs out.
        PumpUntil([&] { return rec->documentReady && !table_->IsEngineBusy(h); }, 30000);
        return h;
    }

    SeamPrint prepare_ = nullptr;
    SeamPrint print_ = nullptr;
    HMODULE noList_ = nullptr;
};

// The first call measures the length including the terminator, so the string is sized n - 1 and
// the second call writes the terminator into the string's own trailing null. If n is 0 the result
// is empty.
std::string Utf8Of(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring ReadUtf16(const std::string& path) {
    const std::string bytes = ReadFileBytes(Wide932(path));
    // Reads the raw bytes as UTF-16 units. An odd trailing byte is dropped, and a byte order mark
    // stays as the first unit.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// The copy is declined in four cases: print header 0 with a list the host cannot export, print
// header 0 with no attachments, a header the host does not show, and a full-mode window. A decline
// means prepare_ returns 0, the state is 0 and there is no temp path.
TEST_F(WindowPrint, DeclinedWithoutHeaderOrListOrOutsideBodyOnlyMode) {
    struct Case {
        const char* what;
        bool withoutListExport;
        int headerView;
        bool attachments;
        bool bodyOnly;
        int printHeader;
    } cases[] = {
        {"no GetPrintAttachList, print header 0", true, 1, true, true,
         0},  // a list the editor cannot ask for
        {"no attachment list, print header 0", false, 1, false, true, 0},
        {"header not shown by the host, no list", false, 0, false, true, 1},
        {"a window with the header pane", false, 1, true, false, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh host print state, so attachments set by an earlier case do
        // not carry over.
        CurrentHostPrint() = HostPrint{};
        CurrentHostPrint().headerView = c.headerView;
        CurrentHostPrint().header = "To: a@example.com\r\n";
        if (c.attachments) CurrentHostPrint().attachments = "a.txt";
        if (c.withoutListExport && !noList_) {
            noList_ = LoadLibraryW(
                (ProgramFolder() + L"fixtures\\printhost\\PrintHostNoList.dll").c_str());
            ASSERT_NE(noList_, nullptr);
        }
        // With the no-list library as hostModule, the editor looks for the list export there.
        // nullptr restores the default host.
        host_->Options().hostModule = c.withoutListExport ? noList_ : nullptr;
        HWND h = Shown(c.bodyOnly);
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(prepare_(h, c.printHeader), 0) << c.what;
        EXPECT_EQ(Record(h)->printState, 0) << c.what;
        EXPECT_TRUE(Record(h)->tempHtmlPath.empty()) << c.what;
        table_->CloseEditorWindow(h);
    }
    // Reset so that TearDown and later tests see the default host module.
    host_->Options().hostModule = nullptr;
}

TEST_F(WindowPrint, CopyHoldsHeaderAndListAndGoesAfterThePrint) {
    // The font size 95 shows up in the copy as 9.5pt.
    ASSERT_TRUE(WriteViewerSettings(0x10000 | 0x2000000, "Tahoma", 95));
    HostPrint& host = CurrentHostPrint();
    host.header = "To: a  b\r\nSubject: <x>\r\n";
    host.charset = "iso-2022-jp";
    host.attachments = "a.txt\r\nb.png";
    HWND h = Shown(true);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    std::wstring shown;
    // The document's URL before printing. It is compared with the copy's path and, after the
    // print, with the view's URL.
    ASSERT_EQ(rec->area->CurrentUrl(&shown), S_OK);

    // A result of 1 and state 1 mean the copy was made and the print is pending.
    ASSERT_EQ(prepare_(h, 1), 1);
    EXPECT_EQ(rec->printState, 1);
    const std::string copy = rec->tempHtmlPath;
    ASSERT_GT(copy.size(), 7u);
    EXPECT_EQ(copy.substr(copy.size() - 7), "$$$.htm");
    EXPECT_EQ(L"file:///" + Wide932(copy.substr(0, copy.size() - 7)), shown);
    // The copy is UTF-16 with a byte order mark. Header text is HTML-escaped, a double space
    // becomes a space plus &nbsp;, and the attachment list follows a rule after the body.
    const std::wstring content = ReadUtf16(copy);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content[0], L'\xFEFF');
    for (const wchar_t* part :
         {L"font-family:Tahoma; font-size: 9.5pt;", L"<div class=\"_pmh\">To: a &nbsp;b</div>",
          L"Subject: &lt;x&gt;", L"BODY", L"<br><hr><div class=\"_pmh\">a.txt</div>"}) {
        EXPECT_NE(content.find(part), std::wstring::npos) << Utf8Of(part);
    }
    ASSERT_FALSE(host_->statusTexts.empty());
    // The waiting text reaches the host's status texts as code page 932 bytes.
    EXPECT_EQ(host_->statusTexts.back(), Narrow932(L"印刷待機中..."));

    // A second request while the first is pending is not prepared again.
    EXPECT_EQ(prepare_(h, 1), 0);
    // print_ also answers 0 while a print is pending, and the copy keeps its path.
    EXPECT_EQ(print_(h, 0), 0);
    EXPECT_EQ(rec->tempHtmlPath, copy);

    // The pending print runs as a preview (no printer dialog); once the preview is closed the
    // copy goes and the view shows the document again.
    rec->printPreview = true;
    HWND preview = nullptr;
    // The preview window appears only while messages are pumped.
    ASSERT_TRUE(
        PumpUntil([&] { return (preview = FindWindowW(kPrintPreviewClass, nullptr)); }, 30000));
    // State 2 means the print is in progress.
    EXPECT_EQ(rec->printState, 2) << "the print lasts while the preview is open";
    EXPECT_NE(GetFileAttributesW(Wide932(copy).c_str()), INVALID_FILE_ATTRIBUTES)
        << "the preview shows the copy";
    // Closing through the preview's own close command ends the print. The state returns to 0, the
    // preview window goes, the copy file is deleted and its path cleared, and the view goes back
    // to the original URL.
    PostMessageW(preview, WM_COMMAND, kPreviewClose, 0);
    ASSERT_TRUE(PumpUntil([&] { return rec->printState == 0; }, 30000));
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_TRUE(rec->tempHtmlPath.empty());
    EXPECT_EQ(GetFileAttributesW(Wide932(copy).c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring back;
    ASSERT_TRUE(
        PumpUntil([&] { return rec->area->CurrentUrl(&back) == S_OK && back == shown; }, 30000))
        << Utf8Of(back.c_str());
}

// Hiding the window removes a pending copy and resets the print state without any print taking
// place.
TEST_F(WindowPrint, HidingTheWindowDeletesAPendingCopy) {
    CurrentHostPrint().header = "To: a@example.com\r\n";
    HWND h = Shown(true);
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    ASSERT_EQ(prepare_(h, 1), 1);
    const std::string copy = rec->tempHtmlPath;
    ASSERT_NE(GetFileAttributesW(Wide932(copy).c_str()), INVALID_FILE_ATTRIBUTES);
    table_->HideEditorWindow(h);
    EXPECT_EQ(GetFileAttributesW(Wide932(copy).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(rec->tempHtmlPath.empty());
    EXPECT_EQ(rec->printState, 0);
}

// Shift as this thread's keyboard state holds it, which is what the print command reads.
void HoldShift(bool down) {
    // This changes only the thread's own key state, not the physical keyboard. 0x80 is the bit
    // that marks a key as down.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The host's print command previews with viewer flag bit 26, or bit 27 while Shift is held;
// otherwise it goes to the print dialog (cancelled here).
TEST_F(WindowPrint, PreviewChosenByViewerFlagsAndShift) {
    // A full-mode window, with the print command sent through ExecEditorCommand as 125.
    HWND h = Shown(false);
    ASSERT_NE(h, nullptr);
    // Bit 26 previews without Shift, and also when set together with bit 27. Bit 27 alone previews
    // only with Shift, and with no bits set Shift still leads to the dialog.
    struct Case {
        DWORD flags;
        bool shift;
        bool preview;
    } cases[] = {
        {0x4000000, false, true},
        {0x8000000, true, true},
        {0x8000000, false, false},
        {0, true, false},
        {0x4000000 | 0x8000000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flags 0x" << std::hex << c.flags << " shift " << c.shift);
        ASSERT_TRUE(WriteViewerSettings(c.flags, "", 0));
        DialogDriver dialog(1139, [](HWND) { return IDCANCEL; });
        HoldShift(c.shift);
        const int answer = table_->ExecEditorCommand(h, 125);
        // Shift is released at once, so later cases and tests start with it up.
        HoldShift(false);
        HWND preview = FindWindowW(kPrintPreviewClass, nullptr);
        EXPECT_EQ(preview != nullptr, c.preview);
        // The dialog is answered exactly when no preview opened.
        EXPECT_EQ(dialog.Done(), !c.preview);
        // The command answers 1 for a preview and 0 for a cancelled dialog.
        EXPECT_EQ(answer, c.preview ? 1 : 0);
        if (preview) {
            EXPECT_EQ(Record(h)->printState, 2);
            // While the preview is open, the top-level host window is disabled. Closing the
            // preview must enable it again.
            EXPECT_FALSE(IsWindowEnabled(GetAncestor(h, GA_ROOT))) << "the host waits";
            PostMessageW(preview, WM_COMMAND, kPreviewClose, 0);
            ASSERT_TRUE(
                PumpUntil([&] { return Record(h)->printState == 0 && !IsWindow(preview); }, 30000));
            EXPECT_TRUE(IsWindowEnabled(GetAncestor(h, GA_ROOT)));
        }
    }
}

// The IE view prints before the print command returns, so the dialog has been answered and any
// job handed to the spooler when print_ returns; jobs of one printer land in order.
TEST_F(WindowPrint, DialogChoosesThePrinterAndCancelSpoolsNothing) {
    // Jobs arrive as files in each test printer's folder: the default printer's folder and its
    // "second" subfolder. Names already present are recorded so that only new jobs count.
    const std::wstring first = PrintedFolder();
    ASSERT_FALSE(first.empty()) << "no test printer in this session";
    const std::wstring second = first + L"second\\";
    const std::set<std::wstring> beforeFirst = PrintedJobs(first);
    const std::set<std::wstring> beforeSecond = PrintedJobs(second);
    HWND h = Shown(false);
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* what;
        const wchar_t* choose;  // the printer picked in the dialog; null keeps the offered one
        int button;
        int printed;  // the print command's answer
    } cases[] = {
        {"cancelled after choosing the second printer", L"PmhPdfSecond", IDCANCEL, 0},
        {"the second printer chosen", L"PmhPdfSecond", IDOK, 1},
        {"the offered printer kept", nullptr, IDOK, 1},
    };
    // Case order matters. A cancel after switching to the second printer must spool nothing, OK
    // there spools one job into that folder, and OK on the offered printer spools one into the
    // first folder.
    for (const Case& c : cases) {
        std::wstring offered;
        // The callback records the printer the dialog offers. When a printer is named, it selects
        // it and sends the CBN_SELCHANGE a user's pick would send, so the dialog takes up the
        // choice before the button is pressed. The 2 s timeouts keep a hung dialog from blocking
        // the test.
        DialogDriver driver(1139, [&](HWND dialog) {
            offered = DialogDriver::ControlText(dialog, 1139);
            if (c.choose) {
                HWND list = GetDlgItem(dialog, 1139);
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(c.choose), SMTO_ABORTIFHUNG, 2000,
                                    &ignored);
                SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(1139, CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(list), SMTO_ABORTIFHUNG, 2000,
                                    &ignored);
            }
            return c.button;
        });
        EXPECT_EQ(print_(h, 0), c.printed) << c.what;
        EXPECT_TRUE(driver.Done()) << c.what;
        // Each dialog offers the default printer again, so choosing the second printer does not
        // carry over into the next case.
        EXPECT_EQ(offered, L"PmhPdf") << c.what << ": the default printer is offered";
        EXPECT_EQ(Record(h)->printState, 0) << c.what;
    }
    // Returns the job names in a folder that were not there before the cases ran.
    auto added = [](const std::wstring& folder, const std::set<std::wstring>& before) {
        std::vector<std::wstring> names;
        for (const std::wstring& name : PrintedJobs(folder))
            if (!before.count(name)) names.push_back(name);
        return names;
    };
    // Job files appear some time after print_ returns, so the test waits up to 60 s for a new job
    // in both folders.
    ASSERT_TRUE(PumpUntil(
        [&] { return !added(first, beforeFirst).empty() && !added(second, beforeSecond).empty(); },
        60000))
        << "a job did not reach its printer";
    EXPECT_EQ(added(second, beforeSecond).size(), 1u) << "the cancelled dialog spooled nothing";
    EXPECT_EQ(added(first, beforeFirst).size(), 1u) << "the second printer's job went there only";
    const std::string pdf = ReadFileBytes(second + added(second, beforeSecond)[0]);
    // Jobs on the second printer are PDF files, recognised by their header.
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace window_tests
