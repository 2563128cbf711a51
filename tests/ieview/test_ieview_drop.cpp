// Dropping into the editing area: files go to the host as one list, nothing else gets in.
#include <gtest/gtest.h>

#include "IeViewHarness.h"
#include "TestDataObject.h"
#include "engine/DropTarget.h"

using ieview_test::IeEditor;
using ieview_test::TestDataObject;

namespace {

// The list mixes a name with a space and a second drive, and the host must get each path back
// exactly as given.
const std::vector<std::wstring> kThreeFiles = {L"C:\\mail\\a.txt", L"C:\\mail\\picture one.png",
                                               L"D:\\long folder\\report.pdf"};

// The view registers its drop target on the server window itself, so a second registration of the
// same window is refused with DRAGDROP_E_ALREADYREGISTERED, and that refusal shows the first one
// happened.
TEST(IeViewDrop, TargetIsRegisteredOnTheServerWindow) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_NE(editor.View()->DropTarget(), nullptr);
    EXPECT_EQ(RegisterDragDrop(editor.View()->ServerWindow(), editor.View()->DropTarget()),
              DRAGDROP_E_ALREADYREGISTERED);
}

TEST(IeViewDrop, ThreeFilesMakeOneListForTheHost) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    IDropTarget* target = editor.View()->DropTarget();
    ASSERT_NE(target, nullptr);
    // The data object starts with one reference held by the test, which gives it up with Release
    // once the drop is over.
    auto* data = new TestDataObject(CF_HDROP, ieview_test::MakeDropFiles(kThreeFiles));
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, POINTL{20, 20}, &effect), S_OK);
    // Only move is offered here, and the target still answers copy for files.
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, POINTL{30, 30}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target->Drop(data, 0, POINTL{30, 30}, &effect), S_OK);
    data->Release();
    const auto& lists = editor.Host().Log().fileLists;
    ASSERT_EQ(lists.size(), 1u);
    // The host's list starts with an empty entry before the paths, matching the leading NUL that
    // BuildDroppedFileList writes.
    std::vector<std::wstring> expected = {L""};
    expected.insert(expected.end(), kThreeFiles.begin(), kThreeFiles.end());
    EXPECT_EQ(lists[0], expected);
    // The editor window itself got nothing.
    EXPECT_TRUE(editor.Editor().Log().fileLists.empty());
}

TEST(IeViewDrop, TextIsRefused) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    ASSERT_TRUE(editor.LoadHtml("<html><body><p>drop here</p></body></html>"));
    const std::wstring before = editor.BodyHtml();
    IDropTarget* target = editor.View()->DropTarget();
    auto* data = new TestDataObject(CF_UNICODETEXT, ieview_test::MakeUnicodeText(L"dragged"));
    DWORD effect = DROPEFFECT_COPY;
    // Text is refused at DragEnter with E_UNEXPECTED, and the effect is set to none.
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, POINTL{20, 20}, &effect), E_UNEXPECTED);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // Even a drop forced through does nothing.
    EXPECT_EQ(target->Drop(data, 0, POINTL{20, 20}, &effect), S_OK);
    data->Release();
    EXPECT_TRUE(editor.Host().Log().fileLists.empty());
    EXPECT_EQ(editor.Host().Log().fileGroupDrops, 0);
    EXPECT_EQ(editor.BodyHtml(), before);
}

TEST(IeViewDrop, FileGroupGoesToTheHostAsItIs) {
    IeEditor editor;
    ASSERT_TRUE(editor.Ready());
    // A zeroed descriptor, which lists no files, is enough here: the group is counted once as a
    // group drop and is never turned into a file list.
    const CLIPFORMAT group =
        static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"FileGroupDescriptorW"));
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FILEGROUPDESCRIPTORW));
    auto* data = new TestDataObject(group, memory);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(editor.View()->DropTarget()->DragEnter(data, 0, POINTL{1, 1}, &effect), S_OK);
    EXPECT_EQ(editor.View()->DropTarget()->Drop(data, 0, POINTL{1, 1}, &effect), S_OK);
    data->Release();
    EXPECT_EQ(editor.Host().Log().fileGroupDrops, 1);
    EXPECT_TRUE(editor.Host().Log().fileLists.empty());
}

// capacity is how many wide characters BuildDroppedFileList may write; expectedChars is the count
// it should return.
struct ListCase {
    std::vector<std::wstring> paths;
    size_t capacity;
    size_t expectedChars;  // 0: nothing to send
};

class DroppedFileList : public ::testing::TestWithParam<ListCase> {};

TEST_P(DroppedFileList, Layout) {
    const ListCase& c = GetParam();
    HGLOBAL memory = ieview_test::MakeDropFiles(c.paths);
    auto drop = static_cast<HDROP>(GlobalLock(memory));
    // One extra slot past the capacity is filled with '#' as a sentinel, so any write beyond the
    // capacity shows up.
    std::vector<wchar_t> list(c.capacity + 1, L'#');
    EXPECT_EQ(BuildDroppedFileList(drop, list.data(), c.capacity), c.expectedChars);
    if (c.expectedChars > 0) {
        EXPECT_EQ(list[0], L'\0');
        EXPECT_EQ(list[c.expectedChars - 1], L'\0');
        EXPECT_EQ(list[c.capacity], L'#');  // nothing past the capacity
    }
    GlobalUnlock(memory);
    GlobalFree(memory);
}

// For {"C:\a"}: 1 leading NUL, 5 for the four-character path and its NUL, and 1 closing NUL give
// 7. With capacity 9, adding "C:\bb" would need 6 more and reach 13, so the list stops at 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedFileList,
    ::testing::Values(
        ListCase{{L"C:\\a"}, 100, 1 + 5 + 1}, ListCase{{L"C:\\a", L"C:\\bb"}, 100, 1 + 5 + 6 + 1},
        // A path over 260 characters would reach the host cut: it is left out.
        ListCase{{std::wstring(L"C:\\") + std::wstring(300, L'x'), L"C:\\b"}, 1000, 1 + 5 + 1},
        // A list that would not fit stops before the path that does not.
        ListCase{{L"C:\\a", L"C:\\bb"}, 9, 1 + 5 + 1}, ListCase{{}, 100, 0}));

}  // namespace
