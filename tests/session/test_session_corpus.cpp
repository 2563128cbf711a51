// Real-looking mails through a whole session on both engines: loaded with their attachments,
// checked before saving as the host does, read back. Without edits the document comes back as it
// went in, apart from the rewrites the editor makes on purpose (conditional comments dropped,
// picture links cut back to bare file names, "%23" in them turned into "#", the default style
// sheet put into the head); with text put in at
// the caret and a picture put in through the editing command wrapper, both are there once and
// the rest is unchanged. The X-Attach headers always list the pictures the document shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "HtmlCanon.h"
#include "SessionFixture.h"
#include "testhost/HostFiles.h"
#include "testhost/MessageBoxWatcher.h"

namespace session_tests {
namespace {

std::vector<std::wstring> CorpusNames() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((ProgramFolder() + L"corpus\\*.html").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsMissingPicture(const std::wstring& name) { return name.rfind(L"missing", 0) == 0; }

// What the editor gives back for a picture link it was handed: the file name, "%23" as "#".
std::wstring SavedLink(const std::wstring& link) {
    std::wstring name = FileNameOf(link);
    for (size_t at; (at = name.find(L"%23")) != std::wstring::npos;) name.replace(at, 3, L"#");
    return name;
}

std::wstring ExpectedDocument(const std::wstring& original) {
    // Only the picture links change; everything else must survive as it is.
    std::wstring expected = original;
    for (const std::wstring& link : LocalPictureLinks(original)) {
        const std::wstring saved = SavedLink(link);
        for (size_t at = 0; (at = expected.find(L"\"" + link + L"\"", at)) != std::wstring::npos;)
            expected.replace(at + 1, link.size(), saved), at += saved.size() + 2;
        for (size_t at = 0; (at = expected.find(L"'" + link + L"'", at)) != std::wstring::npos;)
            expected.replace(at + 1, link.size(), saved), at += saved.size() + 2;
    }
    return expected;
}

class CorpusTest : public SessionTest,
                   public ::testing::WithParamInterface<std::tuple<int, std::wstring>> {
protected:
    struct Prepared {
        std::string folder;
        std::string header;
        std::string body;
        std::wstring original;
        std::set<std::wstring> attachedNames;   // pictures that exist as attachments
        std::vector<std::string> attachValues;  // the X-Attach values of the header block
    };

    // The editing area's body as it is now, through the test copy of the editor library;
    // "<none>" when it cannot be read.
    std::wstring BodyHtml(HWND window) {
        using Read = BSTR(PMCALL*)(HWND);
        auto read = reinterpret_cast<Read>(
            GetProcAddress(host_ ? host_->EditorModule() : nullptr, "SeamBodyHtml"));
        BSTR body = read ? read(window) : nullptr;
        if (!body) return L"<none>";
        std::wstring html(body, SysStringLen(body));
        SysFreeString(body);
        return html;
    }
    // Waits until the body holds text; the deadline is only a safety net.
    bool WaitBodyHolds(HWND window, const std::wstring& text) {
        return window_tests::PumpUntil(
            [&] { return BodyHtml(window).find(text) != std::wstring::npos; }, 30000);
    }

    Prepared Prepare() {
        Prepared p;
        const std::wstring name = std::get<1>(GetParam());
        p.original = ReadUtf8File(ProgramFolder() + L"corpus\\" + name);
        p.folder = MakeMailFolder("corpus");
        std::vector<std::string> values;
        for (const std::wstring& link : LocalPictureLinks(p.original)) {
            const std::wstring file = SavedLink(link);
            if (IsMissingPicture(file) || !p.attachedNames.insert(file).second) continue;
            WritePicture(MailDirectory(p.folder) + L"Attach\\" + file);
            values.push_back("Attach\\" + MailText(file));
        }
        p.attachValues = values;
        p.header = HeaderBlock(values);
        p.body = MailText(p.original);
        return p;
    }

    // The header block comes back unchanged and the X-Attach values name exactly the pictures
    // the saved document shows.
    void ExpectAttachmentsInStep(const std::string& mail, const Prepared& p) {
        ASSERT_EQ(mail.compare(0, p.header.size(), p.header), 0) << mail.substr(0, 400);
        std::set<std::wstring> shown;
        for (const std::wstring& link : LocalPictureLinks(WideOf(mail.substr(p.header.size()))))
            if (!IsMissingPicture(link)) shown.insert(link);
        EXPECT_EQ(shown, p.attachedNames);
    }
};

// The comments that stand before the body start tag (in the head or before it), in order; empty
// when the document has no body start tag of its own.
std::vector<std::wstring> CommentsBeforeBody(const std::wstring& html) {
    std::wstring lower = html;
    for (wchar_t& c : lower) c = towlower(c);
    const size_t body = lower.find(L"<body");
    std::vector<std::wstring> comments;
    if (body == std::wstring::npos) return comments;
    for (size_t at = html.find(L"<!--"); at != std::wstring::npos && at < body;
         at = html.find(L"<!--", at + 4)) {
        // A style element's text is no comment, whatever it holds.
        const size_t style = lower.rfind(L"<style", at);
        if (style != std::wstring::npos && lower.find(L"</style", style) > at) continue;
        const size_t end = html.find(L"-->", at + 4);
        if (end == std::wstring::npos || end > body) break;
        const std::wstring text = html.substr(at, end + 3 - at);
        if (text.find(L"[if") == std::wstring::npos) comments.push_back(text);
        at = end;
    }
    return comments;
}

// Saved without edits, with the default style sheet on as users have it: the style block goes
// into the real head, the document type declaration stays, the head's comments stay in the head,
// and nothing else changes apart from the rewrites the editor makes on purpose.
TEST_P(CorpusTest, SavedUneditedGivesTheSameDocument) {
    // The editor's default sheet, stored as the settings store keeps line ends (0x01 0x02).
    strings_.push_back(
        std::make_unique<StringSetting>(L"StyleSheet",
                                        L"body{font-family:'ＭＳ Ｐゴシック',sans-serif}\x01\x02"
                                        L"pre{font-family:'ＭＳ Ｐゴシック',sans-serif}\x01\x02"));
    EnterEngine(std::get<0>(GetParam()), true);
    const Prepared p = Prepare();
    ASSERT_FALSE(p.original.empty());
    MessageBoxWatcher boxes(IDNO);  // broken picture links stay
    HWND window = OpenMail(p.header, p.body, p.folder);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(table_->PreSaveMail(window), 1);
    const std::string mail = ReadMail(window, p.folder);
    ASSERT_FALSE(mail.empty());
    ExpectAttachmentsInStep(mail, p);
    const std::wstring saved = WideOf(mail.substr(p.header.size()));

    std::vector<std::wstring> tokens = CanonicalTokens(saved);
    // The one style block the editor put in: a style element holding the default sheet.
    auto block = tokens.end();
    int blocks = 0;
    for (auto it = tokens.begin(); it + 1 < tokens.end(); ++it) {
        if (*it == L"<style>" && (it + 1)->find(L"pre{font-family:") != std::wstring::npos) {
            if (blocks++ == 0) block = it;
        }
    }
    ASSERT_EQ(blocks, 1) << Utf8Of(saved.substr(0, 600));
    const bool inHead = saved.find(L"pre{font-family:") < saved.find(L"<body");
    EXPECT_TRUE(inHead) << Utf8Of(saved.substr(0, 600));
    tokens.erase(block, block + 2);
    EXPECT_EQ(JoinLines(tokens), JoinLines(CanonicalTokens(ExpectedDocument(p.original))));

    EXPECT_EQ(saved.find(L"[if"), std::wstring::npos) << "conditional comments are dropped";
    EXPECT_EQ(saved.find(L"contenteditable"), std::wstring::npos);
    EXPECT_EQ(ReadHeader(window), p.header);

    const std::vector<std::wstring> headComments = CommentsBeforeBody(p.original);
    const size_t savedBody = saved.find(L"<body");
    for (const std::wstring& comment : headComments) {
        const size_t at = saved.find(comment);
        EXPECT_LT(at, savedBody) << "a head comment left the head: " << Utf8Of(comment);
    }
}

// The edits a user makes: text put in at the caret (slot 37), then a picture from elsewhere put
// in after it through the editing command wrapper, which becomes an attachment when the mail is
// saved.
TEST_P(CorpusTest, TextAndAPictureAddedAreSavedAndTheRestKept) {
    EnterEngineWithCommands(std::get<0>(GetParam()));
    Prepared p = Prepare();
    MessageBoxWatcher boxes(IDNO);
    HWND window = OpenMail(p.header, p.body, p.folder);
    ASSERT_NE(window, nullptr);
    const std::wstring mark = L"追記ＸＹＺ";
    ASSERT_EQ(table_->InsertText(window, MailText(mark).c_str()), 1);
    // The engine library puts text in without waiting for it; the picture must follow it.
    ASSERT_TRUE(WaitBodyHolds(window, mark)) << Utf8Of(BodyHtml(window).substr(0, 600));
    const std::wstring elsewhere = host_->BaseFolder() + L"Elsewhere\\";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    const std::wstring picture = WritePicture(elsewhere + L"corpus-stamp.png");
    ASSERT_EQ(EditingCommand(window, L"InsertImage", picture.c_str()), S_OK);
    ASSERT_TRUE(WaitBodyHolds(window, L"corpus-stamp.png"))
        << Utf8Of(BodyHtml(window).substr(0, 600));
    table_->PreSaveMail(window);
    const std::string mail = ReadMail(window, p.folder);
    ASSERT_FALSE(mail.empty());

    // The picture is attached and the header block gains exactly its X-Attach line.
    p.attachValues.push_back("Attach\\corpus-stamp.png");
    p.header = HeaderBlock(p.attachValues);
    p.attachedNames.insert(L"corpus-stamp.png");
    ExpectAttachmentsInStep(mail, p);
    EXPECT_TRUE(FileExists(MailDirectory(p.folder) + L"Attach\\corpus-stamp.png"));

    std::wstring saved = WideOf(mail.substr(p.header.size()));
    const size_t at = saved.find(mark);
    ASSERT_NE(at, std::wstring::npos) << "the inserted text is saved";
    EXPECT_EQ(saved.find(mark, at + 1), std::wstring::npos) << "and only once";
    const size_t pictureAt = saved.find(L"corpus-stamp.png");
    ASSERT_NE(pictureAt, std::wstring::npos) << "the inserted picture is saved";
    EXPECT_GT(pictureAt, at) << "after the text, where the caret was: "
                             << Utf8Of(saved.substr(0, pictureAt + 200));
    saved.erase(at, mark.size());
    // The text and the picture went in where the caret was; without them the document is what
    // it was. What the browser's editing does around an insertion compares equal: texts split or
    // joined are put together again, an inline element split in two at the caret is one
    // element, and blanks it kept visible as no-break spaces are blanks.
    auto joined = [](const std::vector<std::wstring>& tokens) {
        std::wstring all;
        std::wstring previous;
        for (const std::wstring& t : tokens) {
            if (t.find(L"corpus-stamp.png") != std::wstring::npos) continue;
            const bool text = t.rfind(L"#text:", 0) == 0;
            if (!text && t == previous) continue;
            all += text ? t.substr(6) : L"\n" + t + L"\n";
            if (!text || t.find_first_not_of(L" \xA0\r\n\t", 6) != std::wstring::npos) previous = t;
        }
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](wchar_t c) { return c == L' ' || c == L'\xA0'; }),
                  all.end());
        return all;
    };
    EXPECT_EQ(joined(CanonicalTokens(saved)),
              joined(CanonicalTokens(ExpectedDocument(p.original))));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, std::wstring>>& info) {
    std::string name = EngineName(std::get<0>(info.param));
    name += "_";
    for (wchar_t c : std::get<1>(info.param).substr(0, std::get<1>(info.param).size() - 5))
        name += iswalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Mails, CorpusTest,
                         ::testing::Combine(::testing::Values(2, 1),
                                            ::testing::ValuesIn(CorpusNames())),
                         CaseName);

TEST(Corpus, HasTheMailsOfTheRoundTrip) { EXPECT_GE(CorpusNames().size(), 20u); }

}  // namespace
}  // namespace session_tests
