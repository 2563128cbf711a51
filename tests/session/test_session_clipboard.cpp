// The editor and the Windows clipboard on both engines: copies other programs can paste, pastes
// of what other programs put there (hostile ones included), paste as quotation and as plain text.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <string.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "testhost/HostMail.h"
#include "text/CfHtml.h"

namespace session_tests {
namespace {

// Command numbers handed to the table's ExecEditorCommand; kPastePlainCommand goes to the editor
// window as a WM_COMMAND id instead.
constexpr unsigned kHostSelectAll = 39;
constexpr unsigned kHostCopy = 40;
constexpr unsigned kHostPaste = 41;
constexpr unsigned kHostPasteQuotation = 40097;
constexpr unsigned kPastePlainCommand = 42200 + 16;

// Registering a name that is already registered returns the same id, so each call yields the
// format the editor and other programs share under that name.
UINT Format(const wchar_t* name) { return RegisterClipboardFormatW(name); }

// What a program put on the clipboard: any of HTML Format, Unicode text, the IE engine's marks.
struct Clip {
    // An empty html leaves HTML Format off the clipboard; hasText false leaves CF_UNICODETEXT off
    // even when text is empty, so a case can offer HTML alone.
    std::string html;  // empty: none
    std::wstring text;
    bool hasText = true;
};

// EmptyClipboard drops every earlier format, the IE engine's marks included, so only the formats
// given here remain afterwards.
void Put(const Clip& clip) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Each block is moveable global memory, as SetClipboardData needs; once set, the clipboard
    // owns it, so it is not freed here.
    auto put = [](UINT format, const void* bytes, size_t size) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        SetClipboardData(format, block);
    };
    // The +1 copies the terminating zero that Read scans for; the text's terminator is one wide
    // character, hence the size in units of sizeof(wchar_t).
    if (!clip.html.empty()) put(Format(L"HTML Format"), clip.html.c_str(), clip.html.size() + 1);
    if (clip.hasText)
        put(CF_UNICODETEXT, clip.text.c_str(), (clip.text.size() + 1) * sizeof(wchar_t));
    CloseClipboard();
}

// The bytes of a format's block up to its first zero (units of two bytes for text); false when
// the format is absent.
bool Read(UINT format, std::string* bytes) {
    // GlobalSize can exceed what was written, so the scan below stops at the first zero rather
    // than at the block's end.
    if (!OpenClipboard(nullptr)) return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(format)) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        const size_t size = GlobalSize(data);
        size_t n = 0;
        // Text is scanned two bytes at a time so the zero high byte of an ASCII unit does not end
        // it: L"ab" is 61 00 62 00 00 00 and gives n = 4.
        if (format == CF_UNICODETEXT) {
            while (n + 1 < size && (p[n] || p[n + 1])) n += 2;
        } else {
            while (n < size && p[n]) ++n;
        }
        bytes->assign(p, n);
        GlobalUnlock(data);
        found = true;
    }
    CloseClipboard();
    return found;
}

std::wstring ReadText() {
    std::string bytes;
    if (!Read(CF_UNICODETEXT, &bytes)) return L"<none>";
    // Read stops on a two-byte boundary, so size / 2 is the exact count of UTF-16 units; a
    // surrogate pair stays two units.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

bool Has(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Searching again from one past each match counts overlapping matches: "aaa" holds "aa" twice.
size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string Body(const std::wstring& inner) {
    return "<html><head></head><body>" + MailText(inner) + "</body></html>";
}

// Parameterized by engine: 2 is the IE view, 1 the engine library.
class ClipboardTest : public SessionTest, public ::testing::WithParamInterface<int> {
protected:
    HWND Open(const std::wstring& inner, const char* folder = "clipboard") {
        // The engine is entered once per test; a second Open reuses it and only opens another mail
        // in its own folder.
        if (host_ == nullptr) EnterEngineWithCommands(GetParam());
        return OpenMail(HeaderBlock({}), Body(inner), MakeMailFolder(folder));
    }
    bool Ie() const { return GetParam() == 2; }
    // Waits until the body satisfies done (a paste on the engine library may still be arriving).
    template <typename Done>
    bool BodyBecomes(HWND window, Done done) {
        // The body is reread on every pump until done holds or 20 seconds pass.
        return window_tests::PumpUntil([&] { return done(BodyHtml(window)); }, 20000);
    }
};

TEST_P(ClipboardTest, ACopyReachesOtherProgramsAndComesBackWhole) {
    // Japanese with a character outside code page 932 (U+20BB7) and an emoji.
    const std::wstring line = L"日本語 \U00020BB7 \U0001F600 abc";
    HWND window = Open(L"<div>" + line + L"</div><div>second</div>");
    ASSERT_NE(window, nullptr);
    // Both host commands answer 1 when they ran.
    ASSERT_EQ(table_->ExecEditorCommand(window, kHostSelectAll), 1);
    ASSERT_EQ(table_->ExecEditorCommand(window, kHostCopy), 1);

    std::string block;
    ASSERT_TRUE(Read(Format(L"HTML Format"), &block));
    const CfHtmlHeader header = ReadCfHtmlHeader(block.data(), block.size());
    // The header's offsets are byte positions in the block: StartHTML right after the fixed-size
    // header, EndHTML at the block's end where Read stopped, and the fragment between the marks,
    // whose lengths the compares of 20 and 18 bytes cover.
    ASSERT_TRUE(CfHtmlOffsetsUsable(block.data(), block.size(), header));
    EXPECT_EQ(header.startHtml, kCfHtmlHeaderSize);
    EXPECT_EQ(header.endHtml, block.size());
    EXPECT_EQ(block.compare(header.startFragment - 20, 20, kStartFragmentMark), 0);
    EXPECT_EQ(block.compare(header.endFragment, 18, kEndFragmentMark), 0);
    const std::string fragment =
        block.substr(header.startFragment, header.endFragment - header.startFragment);
    // The fragment is UTF-8, so the line is looked for in UTF-8, the character outside code page
    // 932 and the emoji included.
    EXPECT_NE(fragment.find(Utf8Of(line)), std::string::npos) << fragment;
    // The two divs come back as two lines joined by CR LF in the text format.
    EXPECT_EQ(ReadText(), line + L"\r\nsecond");
    std::string mark;
    // These extra formats are expected from the IE view only; the engine library must not leave
    // them.
    EXPECT_EQ(Read(Format(L"Ole Private Data"), &mark), Ie());
    EXPECT_EQ(Read(Format(L"msSourceUrl"), &mark), Ie());

    // A plain edit control of another program pastes the text.
    HWND edit = CreateWindowW(L"EDIT", L"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 50, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    // WM_PASTE makes a standard edit control read CF_UNICODETEXT, the road any other program
    // takes.
    SendMessageW(edit, WM_PASTE, 0, 0);
    wchar_t pasted[128] = {};
    GetWindowTextW(edit, pasted, 128);
    DestroyWindow(edit);
    EXPECT_EQ(std::wstring(pasted), line + L"\r\nsecond");

    // A second editor pastes it through the host's command, then once more with Ctrl+V.
    HWND second = Open(L"<div>start</div>", "clipboard2");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(table_->ExecEditorCommand(second, kHostPaste), 1);
    EXPECT_TRUE(BodyBecomes(second, [&](const std::wstring& b) {
        return Has(b, line) && Has(b, L"second") && Has(b, L"start");
    })) << Utf8Of(BodyHtml(second));
    // Ctrl+V pastes the same clipboard a second time, so the line must then be there exactly
    // twice.
    PressKey(second, 'V', true);
    EXPECT_TRUE(BodyBecomes(second, [&](const std::wstring& b) { return Count(b, line) == 2; }))
        << Utf8Of(BodyHtml(second));
}

TEST_P(ClipboardTest, HostileClipboardContentPastesCleanOrFallsBackToItsText) {
    // Builds a CF_HTML header whose four offsets are whatever text is given, so a case can put in
    // wrong, disordered or non-numeric ones.
    auto header = [](const char* startHtml, const char* endHtml, const char* startFragment,
                     const char* endFragment) {
        return std::string("Version:1.0\r\nStartHTML:") + startHtml + "\r\nEndHTML:" + endHtml +
               "\r\nStartFragment:" + startFragment + "\r\nEndFragment:" + endFragment + "\r\n";
    };
    // The broken-offset cases must fall back to their text, so this HTML's word must never reach
    // the body.
    const std::string plainHtml = "<html><body><b>notpasted</b></body></html>";
    struct Case {
        const char* name;
        std::string html;
        std::wstring text;
        // The part that must show once the paste arrives: the div's text in the first case, the
        // fallback text, or the fragment found by its comment marks.
        const wchar_t* shown;
    } cases[] = {
        {"script, event attributes and javascript: links",
         BuildCfHtml("<b>bold</b><script>document.body.append('RAN')</script>"
                     "<img src=\"x\" onerror=\"document.body.append('RAN')\">"
                     "<a href=\"javascript:document.body.append('RAN')\">link</a>"
                     "<div onclick=\"document.body.append('RAN')\">clicked</div>"),
         L"plain", L"clicked"},
        {"offsets past the end", header("00000097", "99999999", "00000110", "99999990") + plainHtml,
         L"fallback past", L"fallback past"},
        {"offsets in the wrong order",
         header("00000097", "00000140", "00000120", "00000105") + plainHtml, L"fallback order",
         L"fallback order"},
        {"offsets that are not numbers", header("start", "end", "frag", "ment") + plainHtml,
         L"fallback digits", L"fallback digits"},
        {"broken offsets but the comments",
         header("99999999", "x", "00000001", "00000002") +
             "<html><body><!--StartFragment--><i>commented</i><!--EndFragment--></body></html>",
         L"unwanted text", L"commented"},
    };
    HWND window = Open(L"<div>x</div>");
    ASSERT_NE(window, nullptr);
    // One window takes every case; select all before each paste replaces the previous case's
    // result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put({c.html, c.text});
        ASSERT_EQ(table_->ExecEditorCommand(window, kHostSelectAll), 1);
        ASSERT_EQ(table_->ExecEditorCommand(window, kHostPaste), 1);
        ASSERT_TRUE(BodyBecomes(window, [&](const std::wstring& b) { return Has(b, c.shown); }))
            << Utf8Of(BodyHtml(window));
        const std::wstring body = BodyHtml(window);
        // "RAN" in the body would mean a script or handler ran; "StartFragment" would mean the
        // marks were pasted as text.
        for (const wchar_t* never :
             {L"<script", L"onerror", L"onclick", L"javascript:", L"RAN", L"notpasted", L"unwanted",
              L"StartFragment"})
            EXPECT_FALSE(Has(body, never)) << Utf8Of(never) << " in " << Utf8Of(body);
    }
}

TEST_P(ClipboardTest, TenMegabytesOfTextArePastedWhole) {
    // Ten lines of a megabyte each.
    std::wstring text;
    // Each row plus its CR LF is exactly 1024 * 1024 units, so with "END" the text is 10,485,763
    // units.
    const std::wstring row(1024 * 1024 - 2, L'a');
    for (int i = 0; i < 10; ++i) text += row + L"\r\n";
    text += L"END";
    // The clipboard is filled before Open enters the engine.
    Put({"", text});
    HWND window = Open(L"<div>x</div>");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(table_->ExecEditorCommand(window, kHostPaste), 1);
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return Has(b, L"END"); }));
    // The body must hold at least 10,276,044 characters, 98 percent of ten MiB in integer
    // division.
    EXPECT_GE(BodyHtml(window).size(), 10u * 1024 * 1024 * 98 / 100);
}

TEST_P(ClipboardTest, PasteAsQuotationQuotesAndGivesTheClipboardBack) {
    struct Case {
        const char* name;
        Clip clip;
        int result;  // of the command; -1: 1 on the IE view, 0 on the engine library
        std::vector<const wchar_t*> ie;   // in the body afterwards, IE view
        std::vector<const wchar_t*> lib;  // the same, engine library (none: nothing pasted)
    } cases[] = {
        {"HTML and text",
         {BuildCfHtml("<b>quoted html</b>"), L"quoted html"},
         1,
         {L"<blockquote", L"BORDER-LEFT: #000000 2px solid", L"<b>quoted html</b>"},
         {L"&gt;", L"quoted"}},
        {"text alone",
         {"", L"first line\r\nsecond line"},
         1,
         {L"<blockquote", L"first", L"second"},
         {L"&gt;", L"first", L"second"}},
        {"HTML alone",
         {BuildCfHtml("<i>html only</i>"), L"", false},
         -1,
         {L"<blockquote", L"<i>html only</i>"},
         {}},
    };
    HWND window = Open(L"<div>x</div>");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(table_->ExecEditorCommand(window, kHostSelectAll), 1);
        ASSERT_EQ(table_->ExecEditorCommand(window, 45), 1);  // an empty body for each case
        // Waiting for "x<" to vanish makes sure the delete has landed before the clipboard is
        // replaced.
        ASSERT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return !Has(b, L"x<"); }));
        Put(c.clip);
        std::string htmlBefore, textBefore;
        // The clipboard as the user left it, and its sequence number, are recorded to check
        // afterwards that the command gave it back (IE view) or never touched it (engine library).
        const bool hadHtml = Read(Format(L"HTML Format"), &htmlBefore);
        const bool hadText = Read(CF_UNICODETEXT, &textBefore);
        const DWORD sequence = GetClipboardSequenceNumber();
        // -1 picks by engine: the HTML-alone case expects 1 on the IE view and 0 on the engine
        // library.
        const int expected = c.result >= 0 ? c.result : (Ie() ? 1 : 0);
        ASSERT_EQ(table_->ExecEditorCommand(window, kHostPasteQuotation), expected);
        const std::vector<const wchar_t*>& parts = Ie() ? c.ie : c.lib;
        EXPECT_TRUE(BodyBecomes(window, [&](const std::wstring& b) {
            for (const wchar_t* part : parts)
                if (!Has(b, part)) return false;
            return true;
        })) << Utf8Of(BodyHtml(window));
        // With no parts the wait passes at once, so the HTML text's absence is checked directly.
        if (parts.empty()) {
            EXPECT_FALSE(Has(BodyHtml(window), L"html only"));
        }
        // On the IE view the sequence number may change, so the formats' presence and bytes are
        // compared instead.
        if (Ie()) {
            std::string htmlAfter, textAfter;
            EXPECT_EQ(Read(Format(L"HTML Format"), &htmlAfter), hadHtml);
            EXPECT_EQ(Read(CF_UNICODETEXT, &textAfter), hadText);
            EXPECT_EQ(htmlAfter, htmlBefore) << "the user's HTML is back as it was";
            EXPECT_EQ(textAfter, textBefore);
        } else {
            EXPECT_EQ(GetClipboardSequenceNumber(), sequence) << "the clipboard is not touched";
        }
    }
}

TEST_P(ClipboardTest, PasteAsPlainTextTakesOnlyTheText) {
    HWND window = Open(L"<div>x</div>");
    ASSERT_NE(window, nullptr);
    Put({BuildCfHtml("<b>bold words</b>"), L"bold words"});
    const DWORD sequence = GetClipboardSequenceNumber();
    // Sent to the window as the toolbar does, not through the host's editing command.
    SendMessageW(window, WM_COMMAND, kPastePlainCommand, 0);
    // The engine library's text paste writes blanks as "&nbsp;".
    ASSERT_TRUE(BodyBecomes(window, [](const std::wstring& b) {
        return Has(b, L"bold words") || Has(b, L"bold&nbsp;words");
    })) << Utf8Of(BodyHtml(window));
    EXPECT_FALSE(Has(BodyHtml(window), L"<b>"));
    std::string html;
    // The IE view leaves only the text on the clipboard; the engine library must leave the
    // sequence number unchanged.
    if (Ie()) {
        EXPECT_FALSE(Read(Format(L"HTML Format"), &html)) << "only the text is left";
        EXPECT_EQ(ReadText(), L"bold words");
    } else {
        EXPECT_EQ(GetClipboardSequenceNumber(), sequence) << "the clipboard is not touched";
    }
    // Without text on the clipboard nothing is pasted.
    Put({BuildCfHtml("<b>no text</b>"), L"", false});
    SendMessageW(window, WM_COMMAND, kPastePlainCommand, 0);
    // Checked at once, since a paste that never comes cannot be waited for.
    EXPECT_FALSE(Has(BodyHtml(window), L"no text"));
}


// A key-down offered to the editor's message filter (slot 10) as the host's loop does, with Ctrl
// and Shift as given; what the filter answered.
int OfferKey(const PmEditorFunctionTable* table, HWND window, UINT key, bool ctrl, bool shift) {
    // The thread's keyboard state is saved and restored around the call, so the faked Ctrl and
    // Shift never reach later keys.
    BYTE saved[256], keys[256];
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof keys);
    // Both the generic and the left-hand codes get the pressed bit 0x80, so the filter sees the
    // same modifiers whichever it reads.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // Addressed to the engine's window as the host's loop would see it; lParam 1 is a repeat count
    // of one.
    MSG message{table->GetEngineWindow(window), WM_KEYDOWN, key, 1, 0, {}};
    const int taken = table->PreTranslateEditorMessage(window, &message);
    SetKeyboardState(saved);
    return taken;
}

TEST_P(ClipboardTest, TheInsertAndDeleteKeysCopyCutAndPaste) {
    HWND window = Open(L"<div>alpha beta</div>");
    ASSERT_NE(window, nullptr);
    // The clipboard starts as "old", so a copy that does nothing shows up in the next check.
    Put({"", L"old"});
    ASSERT_EQ(table_->ExecEditorCommand(window, kHostSelectAll), 1);
    EXPECT_EQ(OfferKey(table_, window, VK_INSERT, true, false), 1);  // Ctrl+Insert copies
    EXPECT_EQ(ReadText(), L"alpha beta");
    EXPECT_EQ(OfferKey(table_, window, VK_DELETE, false, true), 1);  // Shift+Delete cuts
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return !Has(b, L"alpha"); }))
        << Utf8Of(BodyHtml(window));
    // The cut leaves the cut text on the clipboard for the paste that follows.
    EXPECT_EQ(ReadText(), L"alpha beta");
    EXPECT_EQ(OfferKey(table_, window, VK_INSERT, false, true), 1);  // Shift+Insert pastes
    EXPECT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return Has(b, L"alpha beta"); }))
        << Utf8Of(BodyHtml(window));
    // Files alone on the clipboard are the host's to attach.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // files holds its explicit zero plus the literal's own, the double zero that ends a CF_HDROP
    // file list.
    const wchar_t files[] = L"C:\\mail\\a.txt\0";
    HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof files);
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    // pFiles is the list's offset from the block's start, right after the header; fWide marks the
    // names as UTF-16.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(header + 1, files, sizeof files);
    GlobalUnlock(drop);
    SetClipboardData(CF_HDROP, drop);
    CloseClipboard();
    host_->hostCommands.clear();
    EXPECT_EQ(OfferKey(table_, window, VK_INSERT, false, true), 1);
    ASSERT_EQ(host_->hostCommands.size(), 1u);
    // 41 is kHostPaste: with only files on the clipboard the editor hands the paste to the host
    // instead of pasting.
    EXPECT_EQ(host_->hostCommands[0], 41);
}

TEST_P(ClipboardTest, AListSwitchedOffGivesADivParagraphAgain) {
    if (!Ie()) GTEST_SKIP() << "the engine library tells no list state, so it never switches back";
    HWND window = Open(L"<div>before</div><ul><li>item</li></ul>");
    ASSERT_NE(window, nullptr);
    // The caret is placed in the list item so the list command acts on it.
    ASSERT_EQ(table_->FindText(window, "item"), 1);  // the caret goes into the list item
    SendMessageW(window, WM_COMMAND, 42200 + 7, 0);   // the bulleted list, switched off
    EXPECT_TRUE(
        BodyBecomes(window, [](const std::wstring& b) { return Has(b, L"<div>item</div>"); }))
        << Utf8Of(BodyHtml(window));
    EXPECT_FALSE(Has(BodyHtml(window), L"<li>"));
}

TEST_P(ClipboardTest, APictureAloneOnTheClipboardIsPastedAndAttached) {
    HWND window = Open(L"<div>picture:</div>");
    ASSERT_NE(window, nullptr);
    // A 2 x 2 picture of 24 bits as a DIB, as a screenshot program leaves it.
    struct {
        BITMAPINFOHEADER info;
        BYTE rows[2][8];
    } dib{};
    dib.info.biSize = sizeof dib.info;
    dib.info.biWidth = 2;
    dib.info.biHeight = 2;
    dib.info.biPlanes = 1;
    dib.info.biBitCount = 24;
    dib.info.biCompression = BI_RGB;
    dib.info.biSizeImage = sizeof dib.rows;
    memset(dib.rows, 0xC0, sizeof dib.rows);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof dib);
    memcpy(GlobalLock(block), &dib, sizeof dib);
    GlobalUnlock(block);
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
    ASSERT_EQ(table_->ExecEditorCommand(window, kHostPaste), 1);
    ASSERT_TRUE(BodyBecomes(window, [](const std::wstring& b) { return Has(b, L".png"); }))
        << Utf8Of(BodyHtml(window));
    EXPECT_TRUE(Has(BodyHtml(window), L"<img"));
    // The attach requests are read after PreSaveMail, and the newest one is taken.
    table_->PreSaveMail(window);
    ASSERT_FALSE(CurrentMail().attachRequests.empty());
    const std::string& attached = CurrentMail().attachRequests.back();
    EXPECT_NE(attached.find("PmHtmlEditPaste"), std::string::npos) << attached;
    EXPECT_EQ(attached.substr(attached.size() - 4), ".png");
    // The file is a PNG picture.
    HANDLE file = CreateFileW(WideOf(attached).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << attached;
    char magic[8] = {};
    DWORD read = 0;
    ReadFile(file, magic, sizeof magic, &read, nullptr);
    CloseHandle(file);
    // A PNG file begins with one byte followed by the letters PNG, so bytes 1 to 3 are compared.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Each test runs on engine 2 and then on engine 1, each named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ClipboardTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return EngineName(info.param);
                         });

}  // namespace
}  // namespace session_tests
