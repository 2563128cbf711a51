// Pictures and attachments over a live document: pictures the user inserts from elsewhere become
// attachments, files that only the mail's content names never do, broken links are offered for
// deletion, and links that climb out of the mail's directory are never taken for attachments.
#include <gtest/gtest.h>

#include <algorithm>

#include "HtmlCanon.h"
#include "SessionFixture.h"
#include "testhost/HostFiles.h"
#include "testhost/MessageBoxWatcher.h"

namespace session_tests {
namespace {

std::string Body(const std::string& inner) {
    return "<html><head></head><body>" + inner + "</body></html>";
}

class ImageTest : public SessionTest, public ::testing::WithParamInterface<int> {
protected:
    // A mail with one attachment "first.png" and the given body.
    HWND OpenWithAttachment(const std::wstring& inner) {
        folder_ = MakeMailFolder("pics");
        WritePicture(MailDirectory(folder_) + L"Attach\\first.png");
        header_ = HeaderBlock({"Attach\\first.png"});
        return OpenMail(header_, Body(MailText(inner)), folder_);
    }
    // A picture outside the mail's directory; its path in the mail's text form.
    std::string OutsidePicture(const wchar_t* name) {
        const std::wstring dir = host_->BaseFolder() + L"Elsewhere\\";
        CreateDirectoryW(dir.c_str(), nullptr);
        return MailText(WritePicture(dir + name));
    }
    std::vector<std::wstring> SavedLinks(HWND window) {
        const std::string mail = ReadMail(window, folder_);
        const std::string& header = CurrentMail().header;
        EXPECT_EQ(mail.compare(0, header.size(), header), 0);
        return LocalPictureLinks(WideOf(mail.substr(header.size())));
    }
    std::string LogText() {
        std::string all;
        for (const HostLogLine& line : host_->LogLines()) all += line.text + "\n";
        return all;
    }
    bool LogHas(const char* text) {
        for (const HostLogLine& line : host_->LogLines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    std::string folder_;
    std::string header_;
};

// A received mail (quoted in a reply, say) may name any file of the user's drive, of any type.
// The save never attaches, copies or relinks such a file and asks nothing about it: the user's
// files leave the machine only when the user put them into the mail.
TEST_P(ImageTest, FilesThatTheMailsContentNamesAreNeverAttached) {
    EnterEngine(GetParam());
    const std::string outside = OutsidePicture(L"holiday.png");
    const std::string sameName = OutsidePicture(L"first.png");  // an attachment has that name
    const std::wstring text = host_->BaseFolder() + L"Elsewhere\\notes.txt";
    ASSERT_TRUE(WriteFileBytes(text, "private notes"));
    std::wstring slashed = WideOf(outside);
    for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
    const std::wstring links[] = {WideOf(outside),
                                  L"file:///" + slashed,
                                  L"file://localhost/" + slashed,
                                  WideOf(sameName),
                                  text,
                                  host_->BaseFolder() + L"Elsewhere\\gone.png"};
    std::wstring inner = L"<p>写真 <img src=\"first.png\">";
    for (const std::wstring& link : links) inner += L" <img src=\"" + link + L"\">";
    MessageBoxWatcher boxes(IDYES);  // a question would delete a tag
    HWND window = OpenWithAttachment(inner + L"</p>");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(table_->PreSaveMail(window), 1);
    EXPECT_TRUE(CurrentMail().attachRequests.empty());
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(CurrentMail().header, header_) << "no X-Attach is added";
    std::vector<std::wstring> expected{L"first.png"};
    for (const std::wstring& link : links) expected.push_back(link);
    EXPECT_EQ(SavedLinks(window), expected) << "and no link is rewritten";
    EXPECT_FALSE(FileExists(MailDirectory(folder_) + L"Attach\\holiday.png"));
    EXPECT_FALSE(FileExists(MailDirectory(folder_) + L"Attach\\notes.txt"));
}

// A picture the user inserts from elsewhere whose name an attachment already has: the same
// bytes are that attachment; other bytes become an attachment of their own under a free name.
TEST_P(ImageTest, AnInsertedPictureOfAnAttachedNameIsOnlyTakenForItWhenItIsTheSameFile) {
    EnterEngine(GetParam());
    HWND window = OpenWithAttachment(L"<p>ここ</p>");
    ASSERT_NE(window, nullptr);
    const std::string same = OutsidePicture(L"first.png");
    ASSERT_EQ(table_->InsertImage(window, same.c_str()), 1);
    table_->PreSaveMail(window);
    EXPECT_TRUE(CurrentMail().attachRequests.empty());
    EXPECT_EQ(SavedLinks(window), std::vector<std::wstring>{L"first.png"});

    const std::wstring otherDir = host_->BaseFolder() + L"Other\\";
    CreateDirectoryW(otherDir.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(otherDir + L"first.png", "not the attached picture"));
    const std::string different = MailText(otherDir + L"first.png");
    ASSERT_EQ(table_->InsertImage(window, different.c_str()), 1);
    table_->PreSaveMail(window);
    EXPECT_EQ(CurrentMail().attachRequests, std::vector<std::string>{different});
    EXPECT_NE(CurrentMail().header.find("X-Attach: Attach\\1_first.png\r\n"), std::string::npos);
    const std::vector<std::wstring> links = SavedLinks(window);
    EXPECT_EQ(std::count(links.begin(), links.end(), L"1_first.png"), 1) << links.size();
}

// What the host does with AddAttach decides what happens to the link. The IE view checks its
// pictures once the document is complete as well, so there the host is asked twice.
TEST_P(ImageTest, TheHostsAnswerToAddAttachDecidesTheLink) {
    const struct {
        AttachMode mode;
        bool earlierAttachment;  // the mail already has "first.png"
        const char* logLine;
        const wchar_t* boxText;  // the attach failure message, when one is shown
    } cases[] = {
        {AttachMode::kNoHeader, true, "attach invalid 1,1", nullptr},
        {AttachMode::kNoHeader, false, "attach header not found", nullptr},
        {AttachMode::kTwoHeaders, true, "attach invalid 3,1", nullptr},
        {AttachMode::kRefuse, true, "AddAttach failed",
         L"画像ファイルを添付ファイル化するのに失敗しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        EnterEngine(GetParam());
        const std::string outside = OutsidePicture(L"stray.png");
        CurrentMail().attachMode = c.mode;
        MessageBoxWatcher boxes;
        const std::wstring inner = L"<p>ここ</p>";
        HWND window = c.earlierAttachment ? OpenWithAttachment(inner) : nullptr;
        if (!c.earlierAttachment) {
            folder_ = MakeMailFolder("none");
            window = OpenMail(HeaderBlock({}), Body(MailText(inner)), folder_);
        }
        ASSERT_NE(window, nullptr);
        // The user inserts the picture (checked at once), then the host saves (checked again).
        ASSERT_EQ(table_->InsertImage(window, outside.c_str()), 1);
        table_->PreSaveMail(window);
        // Once a copy is in the attach folder, the second check points the link at it.
        const bool copied = c.mode == AttachMode::kTwoHeaders;
        const size_t asked = copied ? 1u : 2u;
        EXPECT_EQ(CurrentMail().attachRequests.size(), asked);
        EXPECT_TRUE(LogHas(c.logLine)) << LogText();
        if (c.boxText) {
            ASSERT_EQ(boxes.Seen().size(), asked);
            EXPECT_NE(boxes.Seen()[0].text.find(c.boxText), std::wstring::npos);
            EXPECT_NE(boxes.Seen()[0].text.find(WideOf(outside)), std::wstring::npos);
        } else {
            EXPECT_TRUE(boxes.Seen().empty());
        }
        const std::vector<std::wstring> links = SavedLinks(window);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(FileNameOf(links[0]), L"stray.png");
        TearDown();
    }
}

TEST_P(ImageTest, ABrokenLinkIsDeletedOnYesAndKeptOnNo) {
    // Far from any tick the system's clock could have given an earlier refusal.
    constexpr DWORD kHeld = 0x70000000;
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        // The test copy of the library: the editor's clock stands still while it is held.
        EnterEngineWithCommands(GetParam());
        HWND window = OpenWithAttachment(L"<p>前<img src=\"gone.png\" alt=\"x\">後</p>");
        ASSERT_NE(window, nullptr);
        MessageBoxWatcher boxes(answer);
        HoldClock(kHeld);
        table_->PreSaveMail(window);
        ASSERT_EQ(boxes.Seen().size(), 1u) << LogText();
        EXPECT_NE(boxes.Seen()[0].text.find(L"リンク切れのファイル名 = "), std::wstring::npos);
        EXPECT_NE(boxes.Seen()[0].text.find(L"gone.png"), std::wstring::npos)
            << "the question names the tag it deletes";
        EXPECT_EQ(host_->modalCalls, 1);
        const std::wstring saved = WideOf(ReadMail(window, folder_));
        EXPECT_NE(saved.find(answer == IDYES ? L"前後" : L"gone.png"), std::wstring::npos);
        if (answer == IDNO) {
            // Asked again within 200 ms of the refusal, the question is not repeated; a check
            // that quiet time later asks again.
            HoldClock(kHeld + 200);
            table_->PreSaveMail(window);
            EXPECT_EQ(boxes.Seen().size(), 1u);
            HoldClock(kHeld + 401);
            table_->PreSaveMail(window);
            EXPECT_EQ(boxes.Seen().size(), 2u) << "asked again once the quiet time passed";
        }
        TearDown();
    }
}

TEST_P(ImageTest, AnInsertedPictureIsAttachedAtOnce) {
    EnterEngine(GetParam());
    HWND window = OpenWithAttachment(L"<p>ここに挿入</p>");
    ASSERT_NE(window, nullptr);
    const std::string outside = OutsidePicture(L"stamp.png");
    ASSERT_EQ(table_->InsertImage(window, outside.c_str()), 1);
    window_tests::PumpUntil([&] { return !CurrentMail().attachRequests.empty(); }, 20000);
    EXPECT_EQ(CurrentMail().attachRequests, std::vector<std::string>{outside});
    EXPECT_EQ(SavedLinks(window), std::vector<std::wstring>{L"stamp.png"});
}

// Attachment values and links come from mail content: one that climbs out of the mail's
// directory never makes an attach folder, and a picture reached that way is never attached.
TEST_P(ImageTest, ValuesAndLinksLeavingTheMailDirectoryAreNotTakenForAttachments) {
    EnterEngine(GetParam());
    folder_ = MakeMailFolder("climb");
    const std::string outside = OutsidePicture(L"secret.png");  // base\Elsewhere\secret.png
    const struct {
        const char* attachValue;
        const char* link;
    } cases[] = {
        {"..\\..\\Elsewhere\\secret.png", "secret.png"},
        {"Attach\\first.png", "..\\..\\Elsewhere\\secret.png"},
        {"Attach\\first.png", "file:///..\\..\\Elsewhere\\secret.png"},
    };
    WritePicture(MailDirectory(folder_) + L"Attach\\first.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        CurrentMail().attachRequests.clear();
        header_ = HeaderBlock({c.attachValue});
        HWND window =
            OpenMail(header_, Body(std::string("<p><img src=\"") + c.link + "\"></p>"), folder_);
        ASSERT_NE(window, nullptr);
        MessageBoxWatcher boxes(IDNO);
        table_->PreSaveMail(window);
        EXPECT_TRUE(CurrentMail().attachRequests.empty());
        const std::wstring saved = WideOf(ReadMail(window, folder_));
        EXPECT_EQ(saved.find(WideOf(MailText(host_->BaseFolder()))), std::wstring::npos)
            << "no absolute path of this machine ends up in the mail";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImageTest, ::testing::Values(2, 1),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace session_tests
