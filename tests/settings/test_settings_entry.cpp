// The entry binds the registry library beside the editor, or the system's functions, and loads
// the settings before the host gets the table: run in fresh host processes.
#include <gtest/gtest.h>

#include <windows.h>

#include "SettingsChild.h"
#include "support/ChildProcess.h"
#include "testhost/HostFiles.h"

namespace {

class EntryLoadsSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from no editor key, then writes three values that differ from the fresh defaults
        // checked in the last test (1, 1 and 2), so a match proves they were read.
        DeleteEditorKey();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kEditorKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  0);
        const DWORD inlineViewable = 0, sentViewable = 0, reuse = 1;
        RegSetValueExA(key, "InlineViewable", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&inlineViewable), 4);
        RegSetValueExA(key, "SentViewable", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&sentViewable), 4);
        // Each value is written as a 4-byte REG_DWORD.
        RegSetValueExA(key, "ReuseWindow", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&reuse), 4);
        RegCloseKey(key);
    }
    void TearDown() override { DeleteEditorKey(); }

    // Each test runs the entry in a separate copy of this executable, so it starts with no library
    // bound and no settings loaded; the child reports results as key=value lines.
    static ChildResult Enter(const std::wstring& editorFolder) {
        return RunChild(ProgramFolder() + L"settings_tests.exe", {L"--enter-editor", editorFolder});
    }
};

TEST_F(EntryLoadsSettings, ThroughTheRegistryLibraryBesideTheEditor) {
    // The registry library is in the folder given as the editor's; the child reports both the
    // values it read and how often each bound function was called.
    ChildResult r = Enter(RegistryLibraryFolder());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto v = r.Values();
    EXPECT_EQ(v["inline_viewable"], "0");
    EXPECT_EQ(v["sent_viewable"], "0");
    EXPECT_EQ(v["reuse_window"], "1");
    ASSERT_EQ(v["library_loaded"], "1");
    EXPECT_EQ(v["ini_file"], "OvMail.ini");
    EXPECT_EQ(v["calls_set_ini"], "1");
    EXPECT_EQ(v["calls_create"], "1");
    EXPECT_EQ(v["calls_close"], "1");
    // Loading the settings takes 79 queries through the library, with one SetIni, one create and
    // one close around them.
    EXPECT_EQ(v["calls_query"], "79");
    // The entry only reads; the other functions are bound and never called.
    for (const char* unused : {"calls_set", "calls_open", "calls_delete_value", "calls_delete_key",
                               "calls_enum", "calls_copyright"}) {
        EXPECT_EQ(v[unused], "0") << unused;
    }
}

TEST_F(EntryLoadsSettings, ThroughTheSystemWhenNoLibraryIsThere) {
    // With no library beside the editor, the system registry functions are used and still yield
    // the same three values.
    ChildResult r = Enter(ProgramFolder());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto v = r.Values();
    EXPECT_EQ(v["inline_viewable"], "0");
    EXPECT_EQ(v["sent_viewable"], "0");
    EXPECT_EQ(v["reuse_window"], "1");
    EXPECT_EQ(v["library_loaded"], "0");
}

TEST_F(EntryLoadsSettings, FreshRegistryAnswersTheDefaults) {
    // Deletes the key SetUp has just written, so the entry reads an empty registry.
    DeleteEditorKey();
    ChildResult r = Enter(ProgramFolder());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto v = r.Values();
    EXPECT_EQ(v["inline_viewable"], "1");
    EXPECT_EQ(v["sent_viewable"], "1");
    EXPECT_EQ(v["reuse_window"], "2");
}

}  // namespace
