// The settings sheet as the host opens it: slot 21 on the version page, slot 18 on the general
// page, in the editor library itself, worked from a background thread as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <prsht.h>

#include <string>

#include "PmHtmlEditApi.h"
#include "process/Settings.h"
#include "resources/SettingsPageIds.h"
#include "settings/SettingsSheet.h"
#include "testhost/DialogDriver.h"
#include "testhost/HostFiles.h"
#include "testhost/MessageBoxWatcher.h"
#include "testhost/SheetControls.h"
#include "testhost/TestHost.h"

namespace {

void DeleteEditorKey() { RegDeleteTreeA(HKEY_CURRENT_USER, kEditorKeyPath); }

DWORD StoredEngine() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kEditorKeyPath, "Engine", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return value;
}

class SettingsSlots : public ::testing::Test {
protected:
    void SetUp() override { DeleteEditorKey(); }
    void TearDown() override {
        host_.reset();
        DeleteEditorKey();
    }
    void Enter(const std::wstring& folder = L"") {
        host_ = std::make_unique<TestHost>();
        ASSERT_TRUE(host_->LoadEditor(folder));
        table_ = host_->Entry();
        ASSERT_NE(table_, nullptr);
    }

    std::unique_ptr<TestHost> host_;
    const PmEditorFunctionTable* table_ = nullptr;
};

TEST_F(SettingsSlots, VersionPageShowsTheVersionAndOpensItsLinksThroughTheHost) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    int shownIndex = -1;
    std::wstring version, link;
    DialogDriver driver(sheet::kTabControlId, [&](HWND s) {
        shownIndex = sheet::CurrentIndex(s);
        HWND page = sheet::CurrentPage(s);
        version = sheet::Text(page, IDC_VERSION_TEXT);
        link = sheet::Text(page, IDC_SUPPORT_LINK);
        sheet::Click(page, IDC_SUPPORT_LINK);
        return IDOK;
    });
    EXPECT_EQ(table_->ShowVersionPage(host_->ParentWindow()), 1);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(shownIndex, SheetPageIndex(IDD_PAGE_VERSION));
    EXPECT_EQ(version, L"Version 5.03");
    ASSERT_EQ(host_->openedUrls.size(), 1u);
    EXPECT_EQ(std::wstring(host_->openedUrls[0].begin(), host_->openedUrls[0].end()), link);
}

// The editor copy beside the registry library fixture has no engine library beside it.
TEST_F(SettingsSlots, EdgeIsRefusedWithoutTheEngineLibraryAndTheSheetStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(Enter(ProgramFolder() + L"fixtures\\ovregini\\"));
    MessageBoxWatcher boxes;
    int firstIndex = -1, indexAfterRefusal = -1;
    bool openAfterRefusal = false;
    DialogDriver driver(sheet::kTabControlId, [&](HWND s) {
        firstIndex = sheet::CurrentIndex(s);
        sheet::Choose(sheet::ShowPage(s, SheetPageIndex(IDD_PAGE_ENGINE)), IDC_ENGINE_COMBO, 3);
        sheet::ShowPage(s, 0);
        sheet::Press(s, IDOK);
        boxes.WaitFor(1, 30000);
        // The refusal's box is answered (the watcher notes it before pressing its button); then
        // the sheet turns to the page that refused and stays.
        const int engine = SheetPageIndex(IDD_PAGE_ENGINE);
        for (DWORD start = GetTickCount();
             sheet::CurrentIndex(s) != engine && GetTickCount() - start < 10000;)
            Sleep(10);
        openAfterRefusal = IsWindowVisible(s);
        indexAfterRefusal = sheet::CurrentIndex(s);
        return IDCANCEL;
    });
    EXPECT_EQ(table_->ShowSettingsDialog(host_->ParentWindow()), 0);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(firstIndex, 0);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(indexAfterRefusal, SheetPageIndex(IDD_PAGE_ENGINE));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(
        boxes.Texts()[0],
        L"このコンピュータ上ではMicrosoft Edgeのブラウザエンジンが使えません。WebView2ランタイム"
        L"をインストールするか、またはWindows10を最新にアップデートしてください。");
    EXPECT_TRUE(boxes.Seen()[0].topmost);
    EXPECT_EQ(StoredEngine(), 0xFFFFFFFFu);  // nothing stored
}

}  // namespace
