// Loading a body: the size limit, the temporary file, the style sheet, the in-memory fall-back
// when the file cannot be written, the charset and ReplaceMail.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "testhost/HostFiles.h"
#include "testhost/MessageBoxWatcher.h"

namespace session_tests {
namespace {

class LoadTest : public SessionTest, public ::testing::WithParamInterface<int> {};

std::string Body(const std::string& inner) {
    return "<html><head></head><body>" + inner + "</body></html>";
}

// A body exactly at the limit loads; one byte more is refused with the size message, and the
// window keeps its earlier mail.
TEST_P(LoadTest, TenMegabytesAreTakenAndOneByteMoreIsRefused) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("big");
    const std::string header = HeaderBlock({});
    HWND window = OpenMail(header, Body("<p>first</p>"), folder);
    ASSERT_NE(window, nullptr);
    const size_t limit = 10485760;
    std::string big = "<html><head></head><body><p>";
    big.append(limit - big.size() - 4, 'a');
    big += "</p>";
    ASSERT_EQ(big.size(), limit);
    {
        MessageBoxWatcher boxes;
        const std::string tooBig = big + "x";
        EXPECT_EQ(table_->LoadMailBody(window, "Subject: other\r\n\r\n", tooBig.c_str(),
                                       folder.c_str(), 0),
                  0);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_NE(boxes.Seen()[0].text.find(L"10メガバイト以下"), std::wstring::npos);
        EXPECT_EQ(ReadHeader(window), header) << "the earlier header block stays";
    }
    EXPECT_EQ(table_->LoadMailBody(window, header.c_str(), big.c_str(), folder.c_str(), 0), 1);
    ASSERT_TRUE(WaitDocumentReady(window, 120000));
    const std::string mail = ReadMail(window, folder);
    EXPECT_GT(mail.size(), limit - 100);
}

// The prepared body goes to the thread's file as UTF-16 with its mark; JIS text goes as it is.
TEST_P(LoadTest, TheTemporaryFileHoldsThePreparedBody) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("temp");
    HWND window = OpenMail(HeaderBlock({}), Body(MailText(L"<p>日本語</p>")), folder);
    ASSERT_NE(window, nullptr);
    const std::string bytes = ReadFileBytes(TempMailFilePath(host_->BaseFolder()));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                            (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(L"<p>日本語</p>"), std::wstring::npos);
    EXPECT_EQ(text.find(L"contenteditable") != std::wstring::npos, GetParam() == 1)
        << "only the engine library edits through the body's attribute";

    const std::string jis = "<html><body><p>\x1B$B$\"\x1B(B</p></body></html>";
    ASSERT_EQ(table_->LoadMailBody(window, HeaderBlock({}).c_str(), jis.c_str(), folder.c_str(), 0),
              1);
    ASSERT_TRUE(WaitDocumentReady(window));
    const std::string raw = ReadFileBytes(TempMailFilePath(host_->BaseFolder()));
    EXPECT_NE(raw.find("\x1B$B$\"\x1B(B"), std::string::npos) << "JIS text is written as it is";
}

// When the file cannot be written the body still reaches the document, through the blank page.
TEST_P(LoadTest, AnUnwritableTemporaryFileStillShowsTheMail) {
    EnterEngine(GetParam());
    const std::string folder = MakeMailFolder("pending");
    const std::wstring tempFolder = host_->BaseFolder() + L"TempMail";
    RemoveDirectoryW(tempFolder.c_str());
    // A file where the folder belongs: nothing can be created inside it.
    HANDLE blocker =
        CreateFileW(tempFolder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    CloseHandle(blocker);
    HWND window = OpenMail(HeaderBlock({}), Body(MailText(L"<p>メモリから表示</p>")), folder);
    ASSERT_NE(window, nullptr);
    const std::wstring saved = WideOf(ReadMail(window, folder));
    EXPECT_NE(saved.find(L"メモリから表示"), std::wstring::npos)
        << std::string(saved.begin(), saved.end());
    DeleteFileW(tempFolder.c_str());
}

// A style sheet goes in once; a saved mail that is loaded again does not get a second one.
TEST_P(LoadTest, TheStyleSheetGoesInOnceAcrossSaveAndLoad) {
    strings_.push_back(std::make_unique<StringSetting>(L"StyleSheet", L"p { margin: 0; }"));
    EnterEngine(GetParam(), true);
    const std::string folder = MakeMailFolder("style");
    const std::string header = HeaderBlock({});
    HWND window = OpenMail(header, Body(MailText(L"<p>本文</p>")), folder);
    ASSERT_NE(window, nullptr);
    std::string mail = ReadMail(window, folder);
    ASSERT_FALSE(mail.empty());
    const std::string once = mail.substr(header.size());
    ASSERT_TRUE(table_->LoadMailBody(window, header.c_str(), once.c_str(), folder.c_str(), 0));
    ASSERT_TRUE(WaitDocumentReady(window));
    const std::string twice = ReadMail(window, folder).substr(header.size());
    auto count = [](const std::string& text) {
        int n = 0;
        for (size_t at = 0; (at = text.find("p { margin: 0; }", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    EXPECT_EQ(count(once), 1) << once;
    EXPECT_EQ(count(twice), 1) << twice;
}

// The IE document's charset follows the header block's Content-Type; the answer tells whether
// it changed.
TEST_F(SessionTest, SetMailHeadersReportsACharsetChangeOnce) {
    EnterEngine(2);
    const std::string folder = MakeMailFolder("charset");
    HWND window = OpenMail(HeaderBlock({}, "utf-8"), Body("<p>x</p>"), folder);
    ASSERT_NE(window, nullptr);
    const std::string jis = HeaderBlock({}, "iso-2022-jp");
    EXPECT_EQ(table_->SetMailHeaders(window, jis.c_str(), folder.c_str()), 1);
    EXPECT_EQ(table_->SetMailHeaders(window, jis.c_str(), folder.c_str()), 0);
    const std::string unknown = HeaderBlock({}, "x-unknown-set");
    EXPECT_EQ(table_->SetMailHeaders(window, unknown.c_str(), folder.c_str()), 0);
    EXPECT_EQ(ReadHeader(window), unknown);
}

// ReplaceMail reloads an IE document only when the body differs; it always takes the header.
TEST_F(SessionTest, ReplaceMailReloadsOnlyADifferentBody) {
    EnterEngine(2);
    const std::string folder = MakeMailFolder("replace");
    HWND window = OpenMail(HeaderBlock({}), Body("<p>old</p>"), folder);
    ASSERT_NE(window, nullptr);
    const std::string header = HeaderBlock({}, "shift_jis");
    table_->ReplaceMail(window, header.c_str(), Body("<p>new text</p>").c_str(), folder.c_str());
    ASSERT_TRUE(WaitDocumentReady(window));
    const std::string mail = ReadMail(window, folder);
    EXPECT_EQ(mail.compare(0, header.size(), header), 0);
    EXPECT_NE(mail.find("new text"), std::string::npos);
    EXPECT_EQ(mail.find("old"), std::string::npos);
}

// Windows without a record (or not editor windows) are refused by every session slot.
TEST_F(SessionTest, SlotsRefuseForeignWindows) {
    EnterEngine(2);
    HWND foreign = host_->ParentWindow();
    char out[8] = "x";
    EXPECT_EQ(table_->LoadMailBody(foreign, "", "<p>x</p>", "", 0), 0);
    EXPECT_EQ(table_->GetMailHtml(foreign, out, sizeof out, ""), 0);
    EXPECT_EQ(out[0], 'x') << "a foreign window's buffer is not touched";
    EXPECT_EQ(table_->GetMailHeader(foreign, out, sizeof out), 0);
    EXPECT_EQ(table_->SetMailHeaders(foreign, "", ""), 0);
    EXPECT_EQ(table_->ReplaceMail(foreign, "", "", ""), 0);
    EXPECT_EQ(table_->PreSaveMail(foreign), 1);
    EXPECT_EQ(table_->InsertImage(foreign, "C:\\x.png"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoadTest, ::testing::Values(2, 1),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace session_tests
