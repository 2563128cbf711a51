// Real-looking mails through a whole session on both engines: loaded with their attachments,
// checked before saving as the host does, read back. Without edits the document comes back as it
// went in, apart from the rewrites the editor makes on purpose (conditional comments dropped,
// picture links cut back to bare file names, "%23" in them turned into "#"); with text put in at
// the caret, the text is there once and the rest is unchanged. The X-Attach headers always list
// the pictures the document shows.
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
        std::set<std::wstring> attachedNames;  // pictures that exist as attachments
    };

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

TEST_P(CorpusTest, SavedUneditedGivesTheSameDocument) {
    EnterEngine(std::get<0>(GetParam()));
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
    EXPECT_EQ(JoinLines(CanonicalTokens(saved)),
              JoinLines(CanonicalTokens(ExpectedDocument(p.original))));
    EXPECT_EQ(saved.find(L"[if"), std::wstring::npos) << "conditional comments are dropped";
    EXPECT_EQ(saved.find(L"contenteditable"), std::wstring::npos);
    EXPECT_EQ(ReadHeader(window), p.header);
}

TEST_P(CorpusTest, TextPutInAtTheCaretIsSavedAndTheRestKept) {
    EnterEngine(std::get<0>(GetParam()));
    const Prepared p = Prepare();
    MessageBoxWatcher boxes(IDNO);
    HWND window = OpenMail(p.header, p.body, p.folder);
    ASSERT_NE(window, nullptr);
    const std::wstring mark = L"追記ＸＹＺ";
    ASSERT_EQ(table_->InsertText(window, MailText(mark).c_str()), 1);
    window_tests::Pump(200);
    table_->PreSaveMail(window);
    const std::string mail = ReadMail(window, p.folder);
    ASSERT_FALSE(mail.empty());
    ExpectAttachmentsInStep(mail, p);
    std::wstring saved = WideOf(mail.substr(p.header.size()));
    const size_t at = saved.find(mark);
    ASSERT_NE(at, std::wstring::npos) << "the inserted text is saved";
    EXPECT_EQ(saved.find(mark, at + 1), std::wstring::npos) << "and only once";
    saved.erase(at, mark.size());
    // The text went in where the caret was; without it the document is what it was. Texts that
    // the insertion split or joined compare equal once their pieces are put together again.
    auto joined = [](const std::vector<std::wstring>& tokens) {
        std::wstring all;
        for (const std::wstring& t : tokens)
            all += t.rfind(L"#text:", 0) == 0 ? t.substr(6) : L"\n" + t + L"\n";
        all.erase(std::remove(all.begin(), all.end(), L' '), all.end());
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
