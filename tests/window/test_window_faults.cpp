// Editing areas that cannot be had: the engine library missing or without its entry, and a
// browser that does not start. Each runs the test host in a process of its own, since the
// editor tries the engine library only once per process.
#include <fstream>
#include <sstream>

#include "WindowFixture.h"
#include "support/ChildProcess.h"
#include "testhost/HostFiles.h"

namespace window_tests {
namespace {

constexpr unsigned kChildTimeoutMs = 120000;

bool CopyInto(const std::wstring& from, const std::wstring& folder, const wchar_t* name) {
    return CopyFileW(from.c_str(), (folder + name).c_str(), FALSE) != FALSE;
}

int CountLines(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char buffer[256];
    DWORD read = 0;
    int lines = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        for (DWORD i = 0; i < read; ++i) lines += buffer[i] == '\n';
    CloseHandle(file);
    return lines;
}

class EngineFaults : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder(L"PmWindowFaults");
        ASSERT_TRUE(CopyInto(ProgramFolder() + L"PmHtmlEdit.dll", folder_, L"PmHtmlEdit.dll"));
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"PMH_FIXTURE_LOAD_LOG", nullptr);
        SetEnvironmentVariableW(L"PMH_BROWSER", nullptr);
        RemoveFolderTree(folder_);
    }
    // Two windows, one after the other, on Engine 1, with the editor from the scratch folder.
    ChildResult RunTwoWindows() {
        return RunChild(ProgramFolder() + L"PmTestHost.exe",
                        {L"--editor-dir", folder_, L"--edit-window", L"--engine", L"1",
                         L"--windows", L"2", L"--no-ready"},
                        kChildTimeoutMs);
    }
    // Falling back is silent and leaves a working window whose slots answer their failure values.
    void ExpectSilentFallBack(const ChildResult& run) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        auto values = run.Values();
        EXPECT_EQ(values["closed"], "1") << "both windows made and closed";
        EXPECT_NE(values["editing_area"], "engine");
        EXPECT_EQ(values["has_selection"], "0");
        EXPECT_EQ(values["engine_busy"], "0");
        EXPECT_EQ(run.output.find("message_box"), std::string::npos) << run.output;
    }
    std::wstring folder_;
};

TEST_F(EngineFaults, MissingEngineLibraryFallsBackSilently) {
    ChildResult run = RunTwoWindows();
    ExpectSilentFallBack(run);
}

TEST_F(EngineFaults, LibraryWithoutEntryIsLoadedOnceAndNeverRetried) {
    ASSERT_TRUE(CopyInto(ProgramFolder() + L"fixtures\\noentry\\PmHtmleEdgeSub.dll", folder_,
                         L"PmHtmleEdgeSub.dll"));
    const std::wstring log = folder_ + L"loads.txt";
    SetEnvironmentVariableW(L"PMH_FIXTURE_LOAD_LOG", log.c_str());
    ChildResult run = RunTwoWindows();
    ExpectSilentFallBack(run);
    EXPECT_EQ(CountLines(log), 1) << "tried for the first window only";
}

TEST_F(EngineFaults, BrowserThatDoesNotStartLeavesAnAnsweringWindow) {
    ASSERT_TRUE(CopyInto(ProgramFolder() + L"PmHtmleEdgeSub.dll", folder_, L"PmHtmleEdgeSub.dll"));
    SetEnvironmentVariableW(L"PMH_BROWSER", L"C:\\no\\such\\browser.exe");
    const DWORD start = GetTickCount();
    ChildResult run = RunTwoWindows();
    ExpectSilentFallBack(run);
    EXPECT_LT(GetTickCount() - start, 60000u) << "no wait for a browser that never came";
}

}  // namespace
}  // namespace window_tests
