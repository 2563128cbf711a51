// Handing the mail back: the output buffer rules of slots 7 and 16, the engine library's
// modified notice and body tag, text put in at the caret with its line breaks, the host's search,
// and the caret's line and column when the IE view's edit ends (slots 40 and 41).
#include <gtest/gtest.h>

#include "SessionFixture.h"

namespace session_tests {
namespace {

std::string Body(const std::wstring& inner) {
    return MailText(L"<html><head></head><body>" + inner + L"</body></html>");
}

class SaveTest : public SessionTest, public ::testing::WithParamInterface<int> {};

// A host may hand over a header block without its empty line, or without the last line's
// break: both slots give it back ending with its empty line, so the document never sticks to its
// last field.
TEST_P(SaveTest, AHeaderBlockAlwaysEndsWithItsEmptyLine) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("unended");
    for (const char* header : {"From: a@example.jp\r\nX-Attach: Attach\\pic.png",
                               "From: a@example.jp\r\nSubject: s\r\n"}) {
        SCOPED_TRACE(header);
        HWND window = OpenMail(header, Body(L"<p>本文</p>"), folder);
        ASSERT_NE(window, nullptr);
        const std::string ended = std::string(header).back() == '\n'
                                      ? std::string(header) + "\r\n"
                                      : std::string(header) + "\r\n\r\n";
        EXPECT_EQ(ReadHeader(window), ended);
        const std::string mail = ReadMail(window, folder);
        ASSERT_GT(mail.size(), ended.size());
        EXPECT_EQ(mail.substr(0, ended.size()), ended);
        EXPECT_EQ(mail.compare(ended.size(), 5, "<html"), 0) << mail.substr(0, 200);
    }
}

// A buffer one byte short gets an empty text and the length again; one that fits gets the text.
TEST_P(SaveTest, AnOutputOneByteShortStaysEmptyAndTheLengthIsToldAgain) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("size");
    const std::string header = HeaderBlock({});
    HWND window = OpenMail(header, Body(L"<p>長さ</p>"), folder);
    ASSERT_NE(window, nullptr);
    for (bool headerSlot : {false, true}) {
        SCOPED_TRACE(headerSlot ? "slot 16" : "slot 7");
        auto call = [&](char* out, int capacity) {
            return headerSlot ? table_->GetMailHeader(window, out, capacity)
                              : table_->GetMailHtml(window, out, capacity, folder.c_str());
        };
        std::string out(4, 'x');
        const int length = call(out.data(), 1);
        ASSERT_GT(length, 0);
        EXPECT_EQ(out[0], '\0');
        out.assign(static_cast<size_t>(length), 'x');
        EXPECT_EQ(call(out.data(), length), length);
        EXPECT_EQ(out[0], '\0');
        out.assign(static_cast<size_t>(length) + 1, 'x');
        EXPECT_EQ(call(out.data(), length + 1), length);
        EXPECT_EQ(out[static_cast<size_t>(length)], '\0');
        EXPECT_EQ(out.compare(0, header.size(), header), 0);
    }
}

// The engine library edits through the body's attribute, but the host gets a plain body tag,
// and only a change of substance counts as a modification.
TEST_F(SessionTest, TheEngineLibraryTellsTheHostOnlyOfRealChanges) {
    EnterEngine(1);
    const std::string folder = MakeMailFolder("modified");
    HWND window = OpenMail(HeaderBlock({}), Body(L"<p>本文</p>\r\n<!-- note -->"), folder);
    ASSERT_NE(window, nullptr);
    const std::string first = ReadMail(window, folder);
    EXPECT_NE(first.find("<body>"), std::string::npos);
    EXPECT_EQ(first.find("contenteditable"), std::string::npos);
    EXPECT_TRUE(host_->modified.empty()) << "white space and serialization are no change";
    ASSERT_EQ(table_->InsertText(window, MailText(L"追加").c_str()), 1);
    // Each read compares with the last one: the first read after the text arrived tells.
    EXPECT_TRUE(window_tests::PumpUntil(
        [&] {
            ReadMail(window, folder);
            return !host_->modified.empty();
        },
        20000));
    EXPECT_EQ(host_->modified, std::vector<int>{1});
    ReadMail(window, folder);
    EXPECT_EQ(host_->modified, std::vector<int>{1}) << "the changed text is the new reference";
}

// Each line break of the text is one Return in the editing area.
TEST_P(SaveTest, InsertedTextKeepsItsLineBreaks) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("lines");
    HWND window = OpenMail(HeaderBlock({}), Body(L"<p>元の文</p>"), folder);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(table_->InsertText(window, MailText(L"一行目\r\n二行目\n").c_str()), 1);
    std::wstring saved;
    window_tests::PumpUntil(
        [&] {
            saved = WideOf(ReadMail(window, folder));
            return saved.find(L"二行目") != std::wstring::npos;
        },
        20000);
    const size_t first = saved.find(L"一行目");
    const size_t second = saved.find(L"二行目");
    ASSERT_NE(first, std::wstring::npos) << Utf8Of(saved);
    ASSERT_NE(second, std::wstring::npos) << Utf8Of(saved);
    const std::wstring between = saved.substr(first + 3, second - first - 3);
    EXPECT_TRUE(between.find(L"<br") != std::wstring::npos ||
                between.find(L"<p") != std::wstring::npos ||
                between.find(L"<div") != std::wstring::npos)
        << "a break between the lines: " << Utf8Of(between);
    EXPECT_NE(saved.find(L"元の文"), std::wstring::npos);
}

// The host's search looks at the body first, then at the header fields.
TEST_F(SessionTest, FindTextSearchesTheBodyThenTheHeaderFields) {
    EnterEngine(2);
    const std::string folder = MakeMailFolder("find");
    HWND window = OpenMail(HeaderBlock({}), Body(L"<p>検索される本文</p>"), folder);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(table_->FindText(window, MailText(L"される").c_str()), 1);
    EXPECT_EQ(table_->FindText(window, "yamada@"), 1) << "the To field";
    EXPECT_EQ(table_->FindText(window, "nowhere at all"), 0);
}

// Where the caret was when the edit ended: after "あい" on the third line of the host's text is
// column 4 (two full-width characters), line 2.
TEST_F(SessionTest, TheCaretComesBackAsLineAndColumnOfThePlainText) {
    EnterEngine(2);
    const std::string folder = MakeMailFolder("caret");
    HWND window =
        OpenMail(HeaderBlock({}), Body(L"<p>一行目</p><p>二行目</p><p>あいうえ</p>"), folder);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(table_->FindText(window, MailText(L"うえ").c_str()), 1);
    int column = 0, line = 0;
    table_->CloseEditorWindowToText(window, &column, &line, 1);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(CurrentMail().plainTextCalls, 1);
}

// In HTML mode the count runs over the document's source; without a marker nothing is told.
TEST_F(SessionTest, HidingToTextCountsTheSourceAndTheEngineLibraryTellsNothing) {
    EnterEngine(2);
    const std::string folder = MakeMailFolder("caret2");
    HWND window = OpenMail(HeaderBlock({}), Body(L"<p>abc</p>"), folder);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(table_->FindText(window, "bc"), 1);
    int column = -5, line = -5;
    table_->HideEditorWindowToText(window, &column, &line, 0);
    EXPECT_GE(line, 0);
    // The marker stands right after "a" in "<p>a": the column is the source's bytes up to it.
    EXPECT_GT(column, 3);
    TearDown();

    EnterEngine(1);
    const std::string folder1 = MakeMailFolder("caret3");
    window = OpenMail(HeaderBlock({}), Body(L"<p>abc</p>"), folder1);
    ASSERT_NE(window, nullptr);
    column = line = -5;
    table_->HideEditorWindowToText(window, &column, &line, 1);
    EXPECT_EQ(column, -5);
    EXPECT_EQ(line, -5);
    column = line = -5;
    table_->CloseEditorWindowToText(window, &column, &line, 1);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(line, -1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveTest, ::testing::Values(2, 1),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace session_tests
