// The focus target search, and the engines' focus targets in real editor windows.
#include "WindowFixture.h"
#include "window/EditorFrame.h"

namespace window_tests {
namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

// The result of RegisterClassW is not checked, so registering a name that is already registered in
// this process, as each later test's SetUp does, does not stop the test.
void RegisterPlainClass(const wchar_t* name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// Makes a 1x1 child without WS_VISIBLE, so the tests build window trees that never show on screen.
HWND Child(HWND parent, const wchar_t* className) {
    return CreateWindowW(className, L"", WS_CHILD, 0, 0, 1, 1, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Registers the class names the search looks for, plus a plain class for the root and holders;
// TearDown destroys the root, and its whole child tree goes with it.
class FocusTarget : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlainClass(L"Internet Explorer_Server");
        RegisterPlainClass(L"Chrome_WidgetWin_0");
        RegisterPlainClass(L"Chrome_WidgetWin_1");
        RegisterPlainClass(L"PmPlainTestWindow");
        root_ = CreateWindowW(L"PmPlainTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override { DestroyWindow(root_); }
    HWND root_ = nullptr;
};

TEST_F(FocusTarget, NoChildMeansTheWindowItself) { EXPECT_EQ(FindFocusTarget(root_), root_); }

// Having children changes the answer from the root to null; Chrome_WidgetWin_1, even below a plain
// child, is not a class the search accepts.
TEST_F(FocusTarget, ChildrenWithoutEitherClassGiveNone) {
    HWND plain = Child(root_, L"PmPlainTestWindow");
    Child(plain, L"Chrome_WidgetWin_1");
    EXPECT_EQ(FindFocusTarget(root_), nullptr);
}

// The IE server is preferred even though it sits two levels deeper, below a later sibling; once
// holder and its subtree are gone, the earlier widget is found.
TEST_F(FocusTarget, TheIeServerWinsOverAnEarlierEngineWidget) {
    HWND widget = Child(root_, L"Chrome_WidgetWin_0");
    HWND holder = Child(root_, L"PmPlainTestWindow");
    HWND deep = Child(Child(holder, L"PmPlainTestWindow"), L"Internet Explorer_Server");
    EXPECT_EQ(FindFocusTarget(root_), deep);
    DestroyWindow(holder);
    EXPECT_EQ(FindFocusTarget(root_), widget);
}

TEST_F(FocusTarget, DepthFirstFindsAChildsDescendantBeforeALaterSibling) {
    HWND first = Child(root_, L"PmPlainTestWindow");
    HWND second = Child(root_, L"PmPlainTestWindow");
    HWND inSecond = Child(second, L"Chrome_WidgetWin_0");
    HWND inFirst = Child(first, L"Chrome_WidgetWin_0");
    // Z order: the window made first is on top and is searched first.
    HWND top = GetWindow(root_, GW_CHILD);
    // Either order of the two widgets is accepted, but the result must be the widget under
    // whichever child is on top.
    EXPECT_EQ(FindFocusTarget(root_), top == first ? inFirst : inSecond);
    EXPECT_NE(FindFocusTarget(root_), nullptr);
}

class EngineFocus : public WindowTest {
protected:
    // Makes a window on the engine, checks its focus target and that showing focuses it.
    void Check(DWORD engine, const wchar_t* targetClass) {
        Enter({0, engine});
        HWND h = Create();
        ASSERT_NE(h, nullptr);
        // The IE-engine case is skipped, not failed, when the record's area has no IE view.
        if (engine == 2 && IeViewOf(Record(h)->area.get()) == nullptr)
            GTEST_SKIP() << "the IE-engine view is not part of this build";
        HWND target = table_->GetEngineWindow(h);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(ClassOf(target), targetClass);
        EXPECT_TRUE(IsChild(h, target));
        // Makes the body the current field, so showing the window is expected to move focus into
        // the editing area.
        Record(h)->currentField = kFieldBody;
        EXPECT_EQ(table_->ShowEditorWindow(h), 1);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == target; }, 2000))
            << "showing with the body current focuses the editing area";
        EXPECT_EQ(table_->CloseEditorWindow(h), 1);
    }
};

TEST_F(EngineFocus, EngineLibraryTargetIsItsWidgetWindow) { Check(1, L"Chrome_WidgetWin_0"); }

TEST_F(EngineFocus, IeViewTargetIsItsServerWindow) { Check(2, L"Internet Explorer_Server"); }

}  // namespace
}  // namespace window_tests
