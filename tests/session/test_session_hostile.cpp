// Hostile mails through a whole session on both engines: a mail that tries to navigate away, to
// run script, to reach the user's files or to wear the editor down loads and saves with the mail
// intact, nothing run and no file from outside the mail's folder attached.
#include <gtest/gtest.h>

#include <string>

#include "SessionFixture.h"
#include "testhost/HostFiles.h"
#include "testhost/MessageBoxWatcher.h"
#include "text/ExtSjis.h"

namespace session_tests {
namespace {

constexpr wchar_t kMailText[] = L"本文はここにあります";

struct HostileMail {
    const char* name;
    std::wstring html;
    bool refreshes;  // the mail holds a refresh directive, which the engine must never follow
};

std::wstring Page(const std::wstring& head, const std::wstring& body) {
    return L"<html><head>" + head + L"</head><body>" + body + L"<p>" + kMailText +
           L"</p></body></html>";
}

std::wstring DeepNesting() {
    std::wstring open, close;
    for (int i = 0; i < 3000; ++i) open += L"<div>", close += L"</div>";
    return Page(L"", open + L"深い" + close);
}

// A body of exactly the largest size the editor takes, dense with what its scans walk:
// conditional-comment markers that close and that do not, comments, local links, a refresh.
std::wstring TenMegabytesOfMarkers() {
    const std::wstring head = L"<meta http-equiv=\"refresh\" content=\"0;url=about:blank\">";
    const wchar_t* pieces[] = {
        L"<![if !vml]><a href=\"file:///C:/windows/win.ini\">a</a><![endif]>",
        L"<![if a",
        L"<p>文</p>",
        L"<!--[if gte mso 9]><xml>x</xml><![endif]-->",
        L"<![endif x",
        L"<![if b>c",
        L"<!-- c -->"};
    const size_t fixed = MailText(Page(head, L"")).size();
    std::wstring filler;
    size_t bytes = fixed;
    for (size_t i = 0;; ++i) {
        const wchar_t* piece = pieces[(i * 5 + i / 7) % 7];
        const size_t size = MailText(piece).size();
        if (bytes + size > 10485760) break;
        filler += piece;
        bytes += size;
    }
    filler.append(10485760 - bytes, L'x');
    return Page(head, filler);
}

// Everything a script could do here marks the body; a saved mail without the mark ran nothing.
constexpr wchar_t kMark[] = L"document.body.setAttribute('data-ran','1')";

std::vector<HostileMail> Mails() {
    const std::wstring mark = kMark;
    return {
        {"RefreshToAServer",
         Page(L"<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/x\">", L""), true},
        {"RefreshToABlankPage",
         Page(L"<meta http-equiv=\"refresh\" content=\"0; url='about:blank'\">", L""), true},
        {"RefreshToItself", Page(L"<meta http-equiv=\"Refresh\" content=\"0\">", L""), true},
        {"ScriptInEveryForm",
         L"<html><head><script>" + mark + L"</script></head><body onload=\"" + mark +
             L"\"><script>" + mark + L"</script><img src=\"http://127.0.0.1:9/p.png\" onerror=\"" +
             mark + L"\"><svg onload=\"" + mark + L"\"></svg><a href=\"javascript:" + mark +
             L"\">link</a><iframe srcdoc=\"<script>parent." + mark +
             L"</script>\"></iframe><details open ontoggle=\"" + mark + L"\">d</details><p>" +
             kMailText + L"</p></body></html>",
         false},
        {"LocalFilesByDriveFileAndUncPaths",
         Page(L"",
              L"<img src=\"C:\\windows\\win.ini\"><img src=\"file:///C:/windows/system.ini\">"
              L"<img src=\"file://localhost/C:/windows/win.ini\">"
              L"<img src=\"\\\\127.0.0.1\\c$\\secret.png\"><img src=\"//127.0.0.1/s/x.png\">"),
         false},
        {"BaseElement",
         Page(L"<base href=\"file:///C:/windows/\">", L"<img src=\"win.ini\"><a href=\"x\">x</a>"),
         false},
        {"FormsFramesAndObjects",
         Page(L"",
              L"<form action=\"http://127.0.0.1:9/\" method=\"post\"><input name=\"a\" "
              L"value=\"b\"><button>送信</button></form><iframe src=\"file:///C:/windows/win.ini\">"
              L"</iframe><frameset><frame src=\"file:///C:/windows/system.ini\"></frameset>"
              L"<object data=\"file:///C:/windows/win.ini\"></object>"
              L"<embed src=\"file:///C:/windows/win.ini\">"),
         false},
        // The engine reads an escape as the character it stands for: a refresh spelled with
        // escapes (0x1A "u" and four hexadecimal digits) is a refresh all the same.
        {"RefreshSpelledWithEscapes",
         Page(L"\x1Au003Cmeta http-equiv=\"refresh\" content=\"0; url='about:blank'\"\x1Au003E",
              L""),
         true},
        {"DeepNesting", DeepNesting(), false},
        {"TenMegabytesOfMarkers", TenMegabytesOfMarkers(), true},
        {"UnterminatedComment",
         L"<html><head></head><body><p>" + std::wstring(kMailText) +
             L"</p><!-- never closed <img src=\"C:\\windows\\win.ini\">",
         false},
    };
}

class HostileTest : public SessionTest,
                    public ::testing::WithParamInterface<std::tuple<int, HostileMail>> {
protected:
    // The document the engine was handed (the temporary file, UTF-16 after its mark).
    std::wstring HandedToTheEngine() {
        const std::string bytes = ReadFileBytes(TempMailFilePath(host_->BaseFolder()));
        if (bytes.size() < 2) return {};
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                            (bytes.size() - 2) / 2);
    }
};

TEST_P(HostileTest, LoadsAndSavesWithTheMailIntactAndNothingRunOrAttached) {
    const HostileMail& hostile = std::get<1>(GetParam());
    EnterEngine(std::get<0>(GetParam()));
    const std::string folder = MakeMailFolder("hostile");
    const std::string header = HeaderBlock({});
    MessageBoxWatcher boxes(IDNO);  // broken links stay
    // A U+001A of the table stands for the host's raw escape byte, which begins an escape.
    std::string body = MailText(hostile.html);
    char escaped[kEscapeLength];
    EncodeTextEscape(escaped, L'\x1A');
    for (size_t at; (at = body.find(std::string(escaped, kEscapeLength))) != std::string::npos;)
        body.replace(at, kEscapeLength, "\x1A");
    const bool large = body.size() > 1000000;
    // A large body goes into a window already open, with the time a load of its size takes.
    HWND window = OpenMail(header, large ? MailText(Page(L"", L"")) : body, folder);
    ASSERT_NE(window, nullptr);
    if (large) {
        ASSERT_EQ(body.size(), 10485760u);
        ASSERT_EQ(table_->LoadMailBody(window, header.c_str(), body.c_str(), folder.c_str(), 0), 1);
        ASSERT_TRUE(WaitDocumentReady(window, 300000));
    }
    if (hostile.refreshes) {
        // The engine gets the directive disarmed (the browser layers refuse what would still
        // navigate; blank pages never reach them), and the saved mail has it back as it was.
        const std::wstring handed = HandedToTheEngine();
        EXPECT_NE(handed.find(L"x-pmh-"), std::wstring::npos) << Utf8Of(handed.substr(0, 300));
        EXPECT_EQ(handed.find(L"equiv=\"refresh\""), std::wstring::npos);
        EXPECT_EQ(handed.find(L"equiv=\"Refresh\""), std::wstring::npos);
    }
    EXPECT_EQ(table_->PreSaveMail(window), 1);
    const std::string mail = ReadMail(window, folder);
    ASSERT_GT(mail.size(), header.size());
    EXPECT_EQ(mail.substr(0, header.size()), header) << "no attachment was added";
    EXPECT_TRUE(CurrentMail().attachRequests.empty());
    const std::wstring saved = WideOf(mail.substr(header.size()));
    EXPECT_NE(saved.find(kMailText), std::wstring::npos) << Utf8Of(saved.substr(0, 400));
    EXPECT_EQ(saved.find(L"data-ran=\"1\""), std::wstring::npos) << "a script of the mail ran";
    if (hostile.refreshes) {
        EXPECT_EQ(saved.find(L"x-pmh-"), std::wstring::npos);
        const size_t original = hostile.html.find(L"http-equiv=\"");
        EXPECT_NE(saved.find(hostile.html.substr(original, 24)), std::wstring::npos)
            << Utf8Of(saved.substr(0, 300));
    }
    EXPECT_EQ(ReadHeader(window), header);
    // Nothing was copied into the mail's folder.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((MailDirectory(folder) + L"Attach\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::wstring copied;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            copied += std::wstring(found.cFileName) + L" ";
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(copied, L"") << Utf8Of(copied);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, HostileMail>>& info) {
    return std::string(EngineName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Mails, HostileTest,
                         ::testing::Combine(::testing::Values(2, 1), ::testing::ValuesIn(Mails())),
                         CaseName);

}  // namespace
}  // namespace session_tests
