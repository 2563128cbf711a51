// The editor library as a host sees it: loaded from its file, entered with a services block.
#include <gtest/gtest.h>

#include <windows.h>

#include "PmHtmlEditApi.h"
#include "support/EnteredEditorTest.h"
#include "testhost/TestHost.h"
#include "window/EditorWindow.h"

namespace {

// Fixture that adds a flat view of the function table's slots; table_ and host_ come from
// EnteredEditorTest.
class EditorEntry : public EnteredEditorTest {
protected:
    void* const* Slots() const {
        // Treats the table from GetHtmlEditorVersion onward as an array of pointers, so slot n
        // sits at index n - 1. This relies on the function-pointer members lying one after
        // another, which the size check in the first test backs up.
        return reinterpret_cast<void* const*>(&table_->GetHtmlEditorVersion);
    }
};

TEST_F(EditorEntry, TableHeaderSlotsAndCallbacksBlock) {
    // The size is 8 header bytes plus 48 pointers: 392 bytes on a 64-bit build, 200 on a 32-bit
    // one.
    EXPECT_EQ(table_->size, 8u + 48u * sizeof(void*));
    EXPECT_EQ(table_->version, 2u);
    // Slots 1 to 44 must be filled and slots 45 to 48 must stay null.
    for (int slot = 1; slot <= 48; ++slot) {
        if (slot <= 44) {
            EXPECT_NE(Slots()[slot - 1], nullptr) << "slot " << slot;
        } else {
            EXPECT_EQ(Slots()[slot - 1], nullptr) << "slot " << slot;
        }
    }
    // The engine callbacks block sits right behind the table, all seven entries present.
    auto* callbacks = reinterpret_cast<const PmEngineCallbacks*>(table_ + 1);
    // Reading the callbacks block as pointers assumes its first seven members are pointer-sized
    // entries.
    void* const* entries = reinterpret_cast<void* const*>(callbacks);
    for (int i = 0; i < 7; ++i) EXPECT_NE(entries[i], nullptr) << "callback " << i + 1;
    // The entry named unused can still be called, and it answers 0 for a null argument.
    EXPECT_EQ(callbacks->unused(nullptr), 0);
}

TEST_F(EditorEntry, VersionComesFromTheLibraryFile) {
    // The version exported by the library file and the one the table reports must agree.
    EXPECT_EQ(host_->ExportedVersion(), 503);
    EXPECT_EQ(table_->GetHtmlEditorVersion(), 503);
    EXPECT_EQ(table_->GetHtmlEditorBuild(), 99);
}

TEST_F(EditorEntry, ConstantSlots) {
    EXPECT_EQ(table_->QueryStatusFlag(), 1);
    EXPECT_EQ(table_->QuerySupported(), 1);
    table_->NoOperation();
}

TEST_F(EditorEntry, HostCommandNamePastTheLastRowLeavesTheBufferAlone) {
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    // Rows 19 and 1000 both lie past the last row. The call returns 0, and the 'x' fill checked
    // below shows that no byte was written.
    EXPECT_EQ(table_->GetHostCommandName(0, 19, buffer, sizeof buffer), 0);
    EXPECT_EQ(table_->GetHostCommandName(0, 1000, buffer, sizeof buffer), 0);
    for (char c : buffer) EXPECT_EQ(c, 'x');
}

TEST_F(EditorEntry, PreSaveMailLogsAndSucceedsEvenWithoutAWindow) {
    host_->ClearLog();
    // A null window is enough: the slot logs one line and returns 1.
    EXPECT_EQ(table_->PreSaveMail(nullptr), 1);
    auto lines = host_->LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "HtmlEditor: PreSaveMail");
}

TEST_F(EditorEntry, TheHostsBlockNeedNotOutliveTheEntry) {
    // Overwrite the caller's block after the entry: the editor keeps using its own copy.
    host_->ClearLog();
    // The block is saved, zeroed and restored, so later code and teardown see the original
    // services again.
    PmHostServices saved = host_->Services();
    memset(&host_->MutableServices(), 0, sizeof(PmHostServices));
    EXPECT_EQ(table_->PreSaveMail(nullptr), 1);
    host_->MutableServices() = saved;
    // The single log line shows the call reached the logger through the editor's own copy, not
    // through the zeroed block.
    EXPECT_EQ(host_->LogLines().size(), 1u);
}

// --- window slots with handles that do not name a live editor window ------------------------

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

// Registers the class on every call. A second registration under the same name fails, but
// CreateWindowExW still uses the class already registered. The window is a hidden popup, since
// WS_VISIBLE is not set.
HWND MakeWindowOfClass(const wchar_t* className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// One rejection case: a label for SCOPED_TRACE, the handle, and the user data the window carries,
// which the two unchecked slots are expected to hand back.
struct BadHandle {
    const char* what;
    HWND hwnd;
    LONG_PTR userData;
};

class BadHandles : public EditorEntry {
protected:
    // Each record is a real EditorWindow with bodyOnly set, so a slot that skipped its checks
    // would answer differently; GetBareMode would return 1, as it does in the live-record test.
    void SetUp() override {
        EditorEntry::SetUp();
        lookalike_.bodyOnly = true;
        // Only wrongSignature_ gets a different magic value. lookalike_ keeps the default one,
        // which a live record passes with, so lookalike_ must be refused because of its window
        // class.
        wrongSignature_.magic = 0x87654321;
        wrongSignature_.bodyOnly = true;

        HWND foreign = MakeWindowOfClass(L"PmTestForeignWindow");
        SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&lookalike_));
        HWND smallValue = MakeWindowOfClass(L"PmTestForeignWindow");
        // 8 is user data that points at no record.
        SetWindowLongPtrW(smallValue, GWLP_USERDATA, 8);
        HWND editorClassNoRecord = MakeWindowOfClass(kEditorWindowClass);
        HWND editorClassWrongSignature = MakeWindowOfClass(kEditorWindowClass);
        SetWindowLongPtrW(editorClassWrongSignature, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(&wrongSignature_));
        HWND dead = MakeWindowOfClass(kEditorWindowClass);
        // The handle of a destroyed window. It is kept out of owned_ because it is already gone.
        DestroyWindow(dead);

        cases_ = {
            {"null handle", nullptr, 0},
            {"foreign window with a lookalike record", foreign,
             reinterpret_cast<LONG_PTR>(&lookalike_)},
            {"foreign window with a small user data value", smallValue, 8},
            {"editor class without a record", editorClassNoRecord, 0},
            {"editor class with a wrong signature", editorClassWrongSignature,
             reinterpret_cast<LONG_PTR>(&wrongSignature_)},
            {"destroyed window", dead, 0},
        };
        // The windows TearDown must destroy. The null handle and the dead window are left out.
        owned_ = {foreign, smallValue, editorClassNoRecord, editorClassWrongSignature};
    }
    void TearDown() override {
        // The test windows are destroyed before the base fixture's teardown runs.
        for (HWND h : owned_) DestroyWindow(h);
        EditorEntry::TearDown();
    }

    EditorWindow lookalike_;
    EditorWindow wrongSignature_;
    std::vector<BadHandle> cases_;
    std::vector<HWND> owned_;
};

TEST_F(BadHandles, EveryWindowSlotReturnsItsFailureValueAndTouchesNothing) {
    for (const BadHandle& c : cases_) {
        SCOPED_TRACE(c.what);
        HWND h = c.hwnd;
        char buffer[8];
        memset(buffer, 'x', sizeof buffer);
        MSG msg{};
        host_->ClearLog();
        EXPECT_EQ(table_->ShowEditorWindow(h), 0);
        EXPECT_EQ(table_->HideEditorWindow(h), 0);
        EXPECT_EQ(table_->LoadMailBody(h, "From: a\r\n\r\n", "<p>x</p>", "C:\\mail\\", 0), 0);
        EXPECT_EQ(table_->GetMailHtml(h, buffer, sizeof buffer, "C:\\mail\\"), 0);
        EXPECT_EQ(table_->GetEngineWindow(h), nullptr);
        EXPECT_EQ(table_->PreTranslateEditorMessage(h, &msg), 0);
        EXPECT_EQ(table_->ExecHostCommand(h, 3), 0);
        EXPECT_EQ(table_->BuildCommandMenu(h, nullptr, 100), 0);
        EXPECT_EQ(table_->ExecEditorCommand(h, 35), 0);
        EXPECT_EQ(table_->SetMailHeaders(h, "From: a\r\n", "C:\\mail\\"), 0);
        EXPECT_EQ(table_->GetMailHeader(h, buffer, sizeof buffer), 0);
        EXPECT_EQ(table_->CloseEditorWindow(h), 0);
        EXPECT_EQ(table_->ReplaceMail(h, "From: a\r\n", "<p>x</p>", "C:\\mail\\"), 0);
        EXPECT_EQ(table_->InsertText(h, "text"), 0);
        EXPECT_EQ(table_->GetBareMode(h), 0);
        EXPECT_EQ(table_->HasSelection(h), 0);
        EXPECT_EQ(table_->SetBareMode(h, 1), 0);
        EXPECT_EQ(table_->InsertImage(h, "C:\\a.png"), 0);
        EXPECT_EQ(table_->FindText(h, "x"), 0);
        EXPECT_EQ(table_->IsEngineBusy(h), 0);
        EXPECT_EQ(table_->NotifyDpiChangedAfter(h, 144), 0);
        int column = 7, line = 9;
        // 7 and 9 are sentinels; both slots must leave them unchanged.
        EXPECT_EQ(table_->HideEditorWindowToText(h, &column, &line, 0), 0);
        EXPECT_EQ(table_->CloseEditorWindowToText(h, &column, &line, 0), 0);
        EXPECT_EQ(column, 7);
        EXPECT_EQ(line, 9);
        EXPECT_EQ(table_->GetPendingCaretMoves(h), 0);
        // Returns nothing, so the only check is that no log line and no state change follow.
        table_->RestoreEditorFocus(h);
        // PreSaveMail succeeds whatever the handle, and its line is the single one expected below.
        EXPECT_EQ(table_->PreSaveMail(h), 1);

        // Slots 19 and 31 hand back the user data they read, unchecked.
        EXPECT_EQ(table_->InvalidateCommandMenu(h), reinterpret_cast<void*>(c.userData));
        EXPECT_EQ(table_->GetEditorObject(h), reinterpret_cast<void*>(c.userData));

        for (char b : buffer) EXPECT_EQ(b, 'x');
        // InvalidateCommandMenu sets renameHostMenu on a live record (see the next test), so false
        // shows nothing was written through the refused records.
        EXPECT_EQ(lookalike_.renameHostMenu, false);
        EXPECT_EQ(wrongSignature_.renameHostMenu, false);
        // Only PreSaveMail logs: the command slot never got past its check.
        auto lines = host_->LogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "HtmlEditor: PreSaveMail");
    }
}

// The counterpart case: a default-constructed record on a window of the editor class is accepted.
TEST_F(BadHandles, ALiveRecordIsFoundAndUsed) {
    EditorWindow record;
    record.bodyOnly = true;
    HWND editor = MakeWindowOfClass(kEditorWindowClass);
    owned_.push_back(editor);
    SetWindowLongPtrW(editor, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&record));

    // The slot reports bodyOnly as 1.
    EXPECT_EQ(table_->GetBareMode(editor), 1);
    EXPECT_EQ(table_->InvalidateCommandMenu(editor), &record);
    EXPECT_EQ(record.renameHostMenu, true);
    EXPECT_EQ(table_->GetEngineWindow(editor), editor);  // no child: the window itself

    host_->ClearLog();
    table_->ExecEditorCommand(editor, 35);
    auto lines = host_->LogLines();
    ASSERT_FALSE(lines.empty());
    // The first log line names the command that reached the record.
    EXPECT_EQ(lines[0].text, "HtmlEditor: ExecCommand 35");
}

}  // namespace
