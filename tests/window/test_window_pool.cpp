// The window pool: which closed windows are parked, which creates take them back, and what
// happens to parked windows that died or belong to another thread.
#include "WindowFixture.h"
#include "window/EditorPool.h"

namespace window_tests {
namespace {

// The fixture adds nothing to WindowTest. Each test first calls Enter with the ReuseWindow
// setting, and 2 is the value the later tests use so that a closed window can be parked.
class WindowPool : public WindowTest {};

// A window is parked only when ReuseWindow is 2 or more and the host answers exactly 1. Settings 0
// and 1 destroy the window even when the host agrees, and under setting 2 host answers of 0 or 2
// destroy it too.
TEST_F(WindowPool, ReuseSettingAndHostAnswerDecideWhetherAClosedWindowIsParked) {
    struct Case {
        DWORD reuse;
        int hostAnswer;
        bool parked;
    } cases[] = {{0, 1, false}, {1, 1, false}, {2, 1, true},
                 {3, 1, true},  {2, 0, false}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ReuseWindow " << c.reuse << ", host " << c.hostAnswer);
        Enter({c.reuse});
        host_->Options().poolingAllowed = c.hostAnswer;
        HWND h = Create();
        ASSERT_NE(h, nullptr);
        // CloseEditorWindow answers 1 whether the window is parked or destroyed, so only IsWindow
        // shows which one happened.
        EXPECT_EQ(table_->CloseEditorWindow(h), 1);
        EXPECT_EQ(IsWindow(h) != FALSE, c.parked);
        if (c.parked) {
            EXPECT_FALSE(IsWindowVisible(h));
            EXPECT_FALSE(IsWindowEnabled(h));
            // A parked window is hidden, disabled and moved under the desktop. Its record is reset
            // so that focus is checked again and the current field is back at kFieldFrom.
            EXPECT_EQ(GetAncestor(h, GA_PARENT), GetDesktopWindow()) << "no parent while parked";
            EditorWindow* rec = Record(h);
            EXPECT_TRUE(rec->focusRecheck);
            EXPECT_EQ(rec->currentField, kFieldFrom);
            // Create(true) asks for bare mode, and the reused window must take that mode even
            // though it was parked from a full-mode window.
            HWND again = Create(true);
            EXPECT_EQ(again, h) << "the parked window comes back";
            EXPECT_TRUE(IsWindowVisible(again));
            EXPECT_TRUE(IsWindowEnabled(again));
            EXPECT_EQ(GetParent(again), host_->ParentWindow());
            EXPECT_EQ(table_->GetBareMode(again), 1) << "it takes the new mode";
        }
        // Each case ends with TearDown, so the next Enter starts with an empty pool and a fresh
        // host.
        TearDown();
    }
}

// The test opens kEditorPoolSize + 1 windows and closes them in order. The first kEditorPoolSize
// windows fill the pool and survive, and the last finds the pool full and is destroyed (33 windows
// if the size is 32, as the test name assumes).
TEST_F(WindowPool, HoldsAtMost32WindowsAndDestroysTheRest) {
    Enter({2});
    std::vector<HWND> windows;
    for (int i = 0; i < kEditorPoolSize + 1; ++i) {
        HWND h = Create();
        ASSERT_NE(h, nullptr) << i;
        windows.push_back(h);
    }
    for (HWND h : windows) table_->CloseEditorWindow(h);
    for (int i = 0; i < kEditorPoolSize; ++i) EXPECT_TRUE(IsWindow(windows[i])) << i;
    EXPECT_FALSE(IsWindow(windows.back())) << "the pool was full";
}

// A parked window destroyed from outside is still listed in the pool. The next create must pass
// over it and build a new, visible window whose record carries kEditorWindowSignature.
TEST_F(WindowPool, ADestroyedParkedWindowIsNeverHandedOut) {
    Enter({2});
    HWND h = Create();
    table_->CloseEditorWindow(h);
    ASSERT_TRUE(IsWindow(h));
    DestroyWindow(h);  // parked windows end with whatever ends them
    HWND fresh = Create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(IsWindow(fresh));
    EXPECT_EQ(Record(fresh)->magic, kEditorWindowSignature);
    EXPECT_TRUE(IsWindowVisible(fresh));
}

// A thread of its own with a host window, making and closing editor windows on request.
struct OtherThread {
    const PmEditorFunctionTable* table;
    HWND parked = nullptr;
    HWND second = nullptr;
    // Both events are manual-reset and start unsignalled. parkedEvent tells the test the window is
    // parked, and goOn lets the thread go on to its second create.
    HANDLE parkedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE goOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // When true, the thread returns right after parking, leaving its windows to end with the
    // thread.
    bool exitWithoutCleanup = false;

    // The thread makes a host window and an editor under it, then closes the editor so it is
    // parked. It then either exits, or waits up to 10 s for goOn, creates again and destroys both
    // windows.
    static DWORD WINAPI Main(void* self) {
        auto* t = static_cast<OtherThread*>(self);
        HWND parent = CreateWindowW(L"STATIC", L"other host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
        t->parked = t->table->CreateEditorWindow(parent);
        t->table->CloseEditorWindow(t->parked);
        SetEvent(t->parkedEvent);
        if (t->exitWithoutCleanup) return 0;  // the system ends the thread's windows
        WaitForSingleObject(t->goOn, 10000);
        t->second = t->table->CreateEditorWindow(parent);
        DestroyWindow(t->second);
        DestroyWindow(parent);
        return 0;
    }
    ~OtherThread() {
        CloseHandle(parkedEvent);
        CloseHandle(goOn);
    }
};

// The pool is shared across threads, but a create takes only windows parked by its own thread.
// This thread must get a new window that it owns, while the other thread's second create gets its
// parked window back.
TEST_F(WindowPool, AnotherThreadsParkedWindowIsNeverTaken) {
    Enter({2});
    OtherThread other{table_};
    HANDLE thread = CreateThread(nullptr, 0, OtherThread::Main, &other, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(other.parkedEvent, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(IsWindow(other.parked)) << "parked by its thread";
    HWND mine = Create();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, other.parked);
    EXPECT_EQ(GetWindowThreadProcessId(mine, nullptr), GetCurrentThreadId());
    SetEvent(other.goOn);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_EQ(other.second, other.parked) << "its own thread takes it back";
}

// The ended thread took its windows with it, so the stale handle must be dropped on the next
// create. Closing and creating again then shows that reuse still works.
TEST_F(WindowPool, AWindowWhoseThreadEndedIsDroppedOnTheNextCreate) {
    Enter({2});
    OtherThread other{table_};
    other.exitWithoutCleanup = true;
    HANDLE thread = CreateThread(nullptr, 0, OtherThread::Main, &other, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(other.parked)) << "the thread's windows ended with it";
    HWND h = Create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Record(h)->magic, kEditorWindowSignature);
    table_->CloseEditorWindow(h);
    EXPECT_EQ(Create(), h) << "the pool still works";
}

}  // namespace
}  // namespace window_tests
