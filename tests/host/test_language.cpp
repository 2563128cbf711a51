// The host's language notice, run in fresh host processes: the English texts depend on a
// resource module beside the editor library, and the choice lasts for the process.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/ChildProcess.h"

namespace {

// A folder holding a copy of the editor library, with or without the English module beside it.
std::wstring EditorFolder(bool withEnglishModule) {
    std::wstring folder = MakeTempFolder(L"pm-editor");
    const std::wstring here = ProgramFolder();
    EXPECT_TRUE(
        CopyFileW((here + L"PmHtmlEdit.dll").c_str(), (folder + L"PmHtmlEdit.dll").c_str(), FALSE));
    if (withEnglishModule) {
        EXPECT_TRUE(CopyFileW((here + L"fixtures\\engsub\\PmHtmlEditEngSub.dll").c_str(),
                              (folder + L"PmHtmlEditEngSub.dll").c_str(), FALSE));
    }
    return folder;
}

// Runs the test host on a fresh copy of the editor and removes the copy afterwards.
ChildResult RunHost(bool withEnglishModule, std::vector<std::wstring> args) {
    const std::wstring folder = EditorFolder(withEnglishModule);
    args.insert(args.begin(), {L"--editor-dir", folder});
    ChildResult result = RunChild(ProgramFolder() + L"PmTestHost.exe", args);
    RemoveFolderTree(folder);
    return result;
}

TEST(LanguageNotice, EnglishNeedsTheResourceModuleBesideTheLibrary) {
    struct Case {
        const char* what;
        bool moduleThere;
        const wchar_t* english;
        const char* result;
    } cases[] = {
        {"English asked, module there", true, L"1", "title"},
        {"English asked, module missing", false, L"1", "0"},
        {"Japanese asked, module there", true, L"0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r = RunHost(c.moduleThere, {L"--english", c.english});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto v = r.Values();
        EXPECT_EQ(v["notify_result"], c.result);
        if (std::string(c.result) == "title") {
            EXPECT_EQ(v["notify_title"], "HTML mail Editor Addin");
        }
        // With or without English texts the library still enters and answers.
        EXPECT_EQ(v["slot_version"], "503");
    }
}

constexpr char kTooOldJapanese[] =
    "Orvaneメールのバージョンが古いのでHTMメールエディタは使えません。（OrvaneメールのV5.50以上で"
    "ないとダメです）";
constexpr char kTooOldEnglish[] =
    "The OrvaneMail version is too old for HTML mail Editor addin. (Version 5.50 or later is "
    "needed.)";

TEST(HostVersion, TooOldHostGetsNoTableAndAMessageInItsLanguage) {
    struct Case {
        const char* what;
        const wchar_t* version;
        const wchar_t* english;
        bool englishModule;
        const char* message;  // null: the table comes back and nothing is shown
    } cases[] = {
        {"549, Japanese", L"549", L"0", false, kTooOldJapanese},
        {"549, English", L"549", L"1", true, kTooOldEnglish},
        {"549, English asked but module missing", L"549", L"1", false, kTooOldJapanese},
        {"negative version", L"-1", L"0", false, kTooOldJapanese},
        {"550", L"550", L"0", false, nullptr},
        {"largest version", L"2147483647", L"1", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildResult r =
            RunHost(c.englishModule, {L"--host-version", c.version, L"--english", c.english});
        auto v = r.Values();
        if (c.message) {
            EXPECT_EQ(r.exitCode, 3) << r.output;
            EXPECT_EQ(v["table"], "null");
            EXPECT_EQ(v["message_box"], c.message);
            // No caption of its own: the system's default error caption.
            EXPECT_NE(v["message_caption"], "");
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(v.count("message_box"), 0u) << r.output;
            EXPECT_EQ(v["table_version"], "2");
        }
    }
}

}  // namespace
