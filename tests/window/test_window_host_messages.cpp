// What an editor window hands to its host: dropped files as a list message, and the address
// field's focus through the host's service.
#include "WindowFixture.h"
#include "testhost/HostFiles.h"

namespace window_tests {
namespace {

// The same byte-offset lookup as the key tests, for fixtures built on WindowTest.
const PmEngineCallbacks& Callbacks(const PmEditorFunctionTable* table) {
    // The engine callbacks block sits right behind the editor function table.
    return *reinterpret_cast<const PmEngineCallbacks*>(reinterpret_cast<const char*>(table) +
                                                       sizeof(PmEditorFunctionTable));
}

class HostMessages : public WindowTest {};

TEST_F(HostMessages, ADroppedFileReachesTheHostAsAListAndIsDeletedAfterwards) {
    Enter({});
    HWND h = Create(true);
    ASSERT_NE(h, nullptr);
    // The dropped item is a comma-separated name, number and data URL; the slot answers 0 and the
    // list reaches the host later by message, hence the wait of up to 2 s.
    EXPECT_EQ(Callbacks(table_).OnFileDropped(Record(h), L"note.txt,3,data:text/plain;base64,TWFu"),
              0);
    ASSERT_TRUE(PumpUntil([&] { return !host_->droppedLists.empty(); }, 2000));
    ASSERT_EQ(host_->droppedLists.size(), 1u);
    ASSERT_EQ(host_->droppedLists[0].size(), 1u);
    const std::wstring path = host_->droppedLists[0][0];
    // The file is written under the host's base folder in TempMail, keeping the dropped name.
    EXPECT_EQ(path, host_->BaseFolder() + L"TempMail\\note.txt");
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
        << "deleted once the host had it";
    // A second pump shows the list is not posted again.
    Pump(50);
    EXPECT_EQ(host_->droppedLists.size(), 1u) << "handed over once";
}

TEST_F(HostMessages, FocusLeavingAnAddressFieldTellsTheHost) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    rec->addressFieldFocused = true;
    // RestoreEditorFocus acts only after an Alt hand-over, so the flag is set first.
    rec->altKeyFocus = true;
    table_->RestoreEditorFocus(h);
    ASSERT_EQ(host_->addressFocusCalls.size(), 1u);
    EXPECT_EQ(host_->addressFocusCalls[0], 1) << "1: the address field lost the focus";
    EXPECT_FALSE(rec->addressFieldFocused);
    // The address field is no longer focused, so this second restore must not report again.
    rec->altKeyFocus = true;
    table_->RestoreEditorFocus(h);
    EXPECT_EQ(host_->addressFocusCalls.size(), 1u) << "only when an address field had it";
}

TEST_F(HostMessages, KeysAreOfferedOnlyToVisibleBodyOnlyWindowsWithTheIeView) {
    Enter({});
    HWND full = Create();
    HWND bare = Create(true);
    MSG tab{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    tab.hwnd = full;
    // A full-mode window never takes the key here.
    EXPECT_EQ(table_->PreTranslateEditorMessage(full, &tab), 0);
    tab.hwnd = bare;
    // Without an IE-engine view even a body-only window answers 0, and the rest is skipped.
    if (IeViewOf(Record(bare)->area.get()) == nullptr) {
        EXPECT_EQ(table_->PreTranslateEditorMessage(bare, &tab), 0) << "no view to offer it to";
        GTEST_SKIP() << "the IE-engine view is not part of this build";
    }
    // A copy of the Tab message with only the key changed.
    MSG letter = tab;
    letter.wParam = 'A';
    EXPECT_EQ(table_->PreTranslateEditorMessage(bare, &letter), 0) << "only Tab and Enter";
    ShowWindow(bare, SW_HIDE);
    EXPECT_EQ(table_->PreTranslateEditorMessage(bare, &tab), 0) << "hidden windows take nothing";
}

}  // namespace
}  // namespace window_tests
