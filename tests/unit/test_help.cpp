// The editor's help: the online address built from the help header and project, and the
// compiled help file opened at each topic through the system's help viewer.
#include <windows.h>
#include <htmlhelp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/ProcessState.h"
#include "process/Help.h"
#include "support/HelpWindows.h"
#include "testhost/MessageBoxWatcher.h"

namespace {

// A fresh folder under the temp directory each time, named from the process id and the tick count
// so that cases and runs do not share files. The path keeps its trailing backslash, so file names
// are appended directly and OnlineHelpAddress receives a path ending in a separator.
struct ScratchFolder {
    std::wstring path;
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"pmhelp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount()) + L"\\";
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        // Only the three names the tests write are deleted. RemoveDirectoryW removes only an empty
        // directory, so any other file left behind keeps the folder in place.
        for (const wchar_t* name : {L"PmHtmlEditHelp.h", L"PmHtmlEdit.hhp", L"PmHtmlEdit.chm"})
            DeleteFileW((path + name).c_str());
        RemoveDirectoryW(path.c_str());
    }
    void Write(const wchar_t* name, const std::string& bytes) const {
        // CREATE_ALWAYS replaces an earlier file of the same name, and the bytes are written
        // unconverted, so the header and project text reach the code under test exactly as written
        // here.
        HANDLE file = CreateFileW((path + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
};

// A minimal help project whose [ALIAS] section maps each IDH name to a page below html\. IDH_ODD's
// page holds a space, "&" and "=" for the escaping case, and IDH_LONG's 600-character value is the
// one refused as too long.
const std::string kProject = "[OPTIONS]\r\nTitle=x\r\n\r\n[ALIAS]\r\nIDH_A=html\\a.html\r\n"
                             "IDH_ODD=html\\odd name&x=1.html\r\nIDH_LONG=" +
                             std::string(600, 'n') + "\r\n";

struct AddressCase {
    const char* name;
    const char* header;  // null: no help header at all
    int topic;
    const char* problem;     // the message, or null when an address comes out
    const wchar_t* fileArg;  // the address's file= value
};

// A topic becomes a page in steps. The header line "#define <name>\t<number>" whose number matches
// the topic gives the name, the project's alias line gives the path, and the part after the path's
// last backslash becomes file=. For topic 100 that is IDH_A, then html\a.html, then a.html. The
// 1001 row shows that a matching prefix is not enough, and the unterminated row shows that the
// number needs a line end after it.
const AddressCase kAddressCases[] = {
    {"no header", nullptr, 100, "HelpSub: PmHtmlEditHelp.h not found.", nullptr},
    {"found, the name after the last backslash", "#define IDH_A\t100\r\n", 100, nullptr,
     L"a.html"},
    {"found after other lines", "// ids\r\n#define IDH_X\t101\r\n#define IDH_A\t100\n", 100,
     nullptr, L"a.html"},
    {"a longer number is another id", "#define IDH_A\t1001\r\n", 100, "HelpSub: Help id not found.",
     nullptr},
    {"the number must not end the file", "#define IDH_A\t100", 100, "HelpSub: Help id not found.",
     nullptr},
    {"not a define line", "# define IDH_A\t100\r\n", 100, "HelpSub: Help id not found.", nullptr},
    {"alias missing from the project", "#define IDH_NONE\t100\r\n", 100,
     "HelpSub: Alias not found.", nullptr},
    {"file name escaped in the query", "#define IDH_ODD\t102\r\n", 102, nullptr,
     L"odd%20name%26x%3D1.html"},
    {"file name too long", "#define IDH_LONG\t103\r\n", 103, "HelpSub: Help file name too long.",
     nullptr},
};

TEST(Help, OnlineAddressComesFromTheHeaderAndTheProject) {
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's header from being read by the next. The
        // project is written every time, the header only when the row has one.
        ScratchFolder folder;
        folder.Write(L"PmHtmlEdit.hhp", kProject);
        if (c.header) folder.Write(L"PmHtmlEditHelp.h", c.header);
        const char* problem = nullptr;
        const std::wstring address = OnlineHelpAddress(folder.path, c.topic, &problem);
        if (c.problem) {
            EXPECT_TRUE(address.empty()) << address.c_str();
            EXPECT_STREQ(problem, c.problem);
            // A failing row has no address to inspect, so the address checks below are skipped.
            continue;
        }
        EXPECT_EQ(problem, nullptr);
        // This program carries no version resource: version 0 is written as "0.00".
        const std::wstring tail = L"/help.html?app=unit_tests&version=0.00&file=" +
                                  std::wstring(c.fileArg);
        // Guards the substr below, which would throw std::out_of_range if the address were shorter
        // than the tail.
        ASSERT_GE(address.size(), tail.size());
        EXPECT_EQ(address.substr(address.size() - tail.size()), tail) << address.c_str();
        // rfind starting at position 0 can only match at the start, so this is a starts-with
        // check.
        EXPECT_EQ(address.rfind(L"https://", 0), 0u) << address.c_str();
    }
}

TEST(Help, AHeaderOfAQuarterMegabyteIsRefused) {
    ScratchFolder folder;
    folder.Write(L"PmHtmlEdit.hhp", kProject);
    // The header still defines IDH_A for topic 100, so the refusal comes from the size alone: the
    // padding makes the file 19 bytes longer than 0x40000.
    folder.Write(L"PmHtmlEditHelp.h", "#define IDH_A\t100\r\n" + std::string(0x40000, ' '));
    const char* problem = nullptr;
    EXPECT_TRUE(OnlineHelpAddress(folder.path, 100, &problem).empty());
    EXPECT_STREQ(problem, "HelpSub: PmHtmlEditHelp.h file size too big.");
}

// The help files shipped beside the editor name a page for every topic the editor opens.
TEST(Help, TheShippedHeaderAndProjectNameAPageForEveryTopic) {
    // The same seven topics that TheCompiledHelpOpensAtEachTopic opens; 104 and 105 are not among
    // them.
    const std::vector<std::pair<int, std::wstring>> topics = {
        {100, L"version.html"}, {101, L"commands.html"}, {102, L"general.html"},
        {103, L"keys.html"},    {106, L"fonts.html"},    {107, L"engine.html"},
        {108, L"debug.html"}};
    for (const auto& [topic, page] : topics) {
        const char* problem = nullptr;
        const std::wstring address = OnlineHelpAddress(EditorFolder(), topic, &problem);
        EXPECT_EQ(problem, nullptr) << topic;
        // page.size() + 6 covers "&file=" and the page, so the address must end in exactly that
        // argument.
        EXPECT_EQ(address.substr(address.size() - page.size() - 6), L"&file=" + page) << topic;
    }
}

std::wstring ClassOf(HWND window) {
    // Zero-filled, so a failed GetClassNameW still yields an empty string; a longer class name is
    // cut to 63 characters.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

TEST(Help, TheCompiledHelpOpensAtEachTopic) {
    for (int topic : {100, 101, 102, 103, 106, 107, 108}) {
        // Declared inside the loop, so each HelpWindows lives for one topic's ShowHelp call and is
        // destroyed before the next one.
        HelpWindows windows;
        HWND help = ShowHelp(topic);
        ASSERT_NE(help, nullptr) << topic;
        EXPECT_EQ(ClassOf(help), L"HH Parent") << topic;
        EXPECT_TRUE(WaitVisible(help)) << topic;
    }
    HelpWindows windows;
    // 999 is not in the help file's map, so no viewer window comes back.
    EXPECT_EQ(ShowHelp(999), nullptr) << "a topic the help file does not map";
}

// An English user without the online help files beside the editor is told why and gets the
// compiled help.
TEST(Help, EnglishHelpWithoutItsHeaderSaysSoAndOpensTheCompiledHelp) {
    ScratchFolder folder;
    // Only the .chm goes into the folder. With no header and no project beside it, the online
    // address fails, and that is what makes the message appear.
    ASSERT_TRUE(CopyFileW((EditorFolder() + L"PmHtmlEdit.chm").c_str(),
                          (folder.path + L"PmHtmlEdit.chm").c_str(), FALSE));
    // englishTexts is process-wide. It is restored straight after ShowHelpIn, before any ASSERT
    // can end the test early, so later tests see the old value.
    const int english = Process().englishTexts;
    Process().englishTexts = 1;
    // Both watchers exist before ShowHelpIn, so they see the message box and the viewer window it
    // opens.
    MessageBoxWatcher boxes;
    HelpWindows windows;
    HWND help = ShowHelpIn(folder.path, 103);
    Process().englishTexts = english;
    // The viewer's own dialog windows are seen by the watcher too; the message is one box.
    std::vector<SeenMessageBox> told;
    for (const SeenMessageBox& box : boxes.Seen())
        if (!box.text.empty()) told.push_back(box);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, L"HelpSub: PmHtmlEditHelp.h not found.");
    EXPECT_EQ(told[0].caption, L"");
    EXPECT_TRUE(told[0].topmost) << "system-modal";
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(WaitVisible(help));
}

}  // namespace
