// Handlers that end the object that raised them, and handlers that throw: the raiser stays alive
// until its own call is over, calls no handler of an owner that was closed, and the process
// goes on.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <stdexcept>

#include "BrowserTestSupport.h"
#include "platform/Barrier.h"
#include "tests/support/TestWindows.h"

namespace {

using pmbtest::Page;

// A controller and its view that only the test's handlers hold, as an application's editor
// holds them: ending it closes the controller and lets go of both.
struct Owned {
    HWND parent = nullptr;
    pmb::Ref<pmb::Controller> controller;
    pmb::Ref<pmb::View> view;

    void End() {
        if (controller) controller->Close();
        view = {};
        controller = {};
    }
    HWND Window() {
        HWND window = nullptr;
        if (controller) controller->GetWindow(&window);
        return window;
    }
};

HWND MakeParent() { return pmtest::MakePlainWindow(L"PmbReentrancyParent", L"reentrancy", 500, 400); }

class Reentrancy : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = pmbtest::FreshFolder();
        environment_ = pmbtest::StartEnvironment(folder_);
        ASSERT_TRUE(environment_);
    }
    void TearDown() override {
        for (Owned& owned : made_) {
            owned.End();
            DestroyWindow(owned.parent);
        }
        environment_ = {};
    }

    // A new controller whose only references are the returned record's.
    Owned& Make() {
        made_.emplace_back();
        Owned& owned = made_.back();
        owned.parent = MakeParent();
        bool done = false;
        environment_->CreateController(owned.parent, [&](HRESULT e, pmb::Controller* made) {
            done = true;
            if (SUCCEEDED(e) && made != nullptr)
                owned.controller = pmb::Ref<pmb::Controller>::Share(made);
            return S_OK;
        });
        if (!pmbtest::PumpUntil([&] { return done; }) || !owned.controller) return owned;
        pmb::View* view = nullptr;
        if (SUCCEEDED(owned.controller->GetView(&view))) owned.view = pmb::Ref<pmb::View>(view);
        owned.controller->PutBounds({0, 0, 400, 300});
        return owned;
    }

    // The layer still works for a new page on the same browser.
    void ExpectANewPageWorks() {
        Page page(environment_.get());
        ASSERT_TRUE(page.ok());
        std::wstring json;
        EXPECT_HRESULT_SUCCEEDED(page.Run(L"6 * 7", &json));
        EXPECT_EQ(json, L"42");
    }

    std::wstring Document(const wchar_t* name, const std::string& html) {
        return pmbtest::FileUrl(pmbtest::WriteFile(folder_, name, html));
    }

    std::wstring folder_;
    pmb::Ref<pmb::Environment> environment_;
    std::deque<Owned> made_;
};

struct KeyCase {
    const char* name;
    UINT message;
    WPARAM key;
    LPARAM data;
};

// Keys that are offered as accelerators before they go to the page (or reload it).
const KeyCase kKeyCases[] = {
    {"F5 down (reload unless handled)", WM_KEYDOWN, VK_F5, 1},
    {"F5 up", WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001)},
    {"Delete down", WM_KEYDOWN, VK_DELETE, 1},
    {"F10 system key down", WM_SYSKEYDOWN, VK_F10, 1},
};

TEST_F(Reentrancy, AnAcceleratorHandlerThatEndsTheControllerEndsTheKey) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        Owned& owned = Make();
        ASSERT_TRUE(owned.controller && owned.view);
        int ended = 0, later = 0;
        pmb::EventToken token;
        owned.controller->AddAcceleratorKeyPressed(
            [&](pmb::AcceleratorKeyPressedArgs&) {
                ++ended;
                owned.End();
                return S_OK;
            },
            &token);
        owned.controller->AddAcceleratorKeyPressed(
            [&](pmb::AcceleratorKeyPressedArgs&) { return ++later, S_OK; }, &token);
        HWND window = owned.Window();
        SendMessageW(window, c.message, c.key, c.data);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(later, 0) << "a handler of a closed controller was called";
        EXPECT_FALSE(IsWindow(window));
    }
    ExpectANewPageWorks();
}

// Adds two handlers of one view event: the first ends the view, the second counts its calls.
using AddPair = std::function<void(pmb::View*, std::function<void()>, std::function<void()>)>;

template <typename Args>
AddPair Pair(HRESULT (pmb::View::*add)(pmb::EventHandler<Args>, pmb::EventToken*)) {
    return [add](pmb::View* view, std::function<void()> first, std::function<void()> second) {
        pmb::EventToken token;
        (view->*add)([first](Args&) { return first(), S_OK; }, &token);
        (view->*add)([second](Args&) { return second(), S_OK; }, &token);
    };
}

struct ViewEventCase {
    const char* name;
    AddPair add;
    // Makes the view raise the event.
    std::function<HRESULT(pmb::View*, const std::wstring& document)> trigger;
};

HRESULT NavigateThere(pmb::View* view, const std::wstring& document) {
    return view->Navigate(document.c_str());
}

HRESULT PostAMessage(pmb::View* view, const std::wstring&) {
    return view->ExecuteScript(L"chrome.webview.postMessage('bye'); 1", nullptr);
}

TEST_F(Reentrancy, AViewEventHandlerThatEndsTheViewStopsTheEvent) {
    const ViewEventCase cases[] = {
        {"NavigationStarting", Pair(&pmb::View::AddNavigationStarting), NavigateThere},
        {"NavigationCompleted", Pair(&pmb::View::AddNavigationCompleted), NavigateThere},
        {"WebMessageReceived", Pair(&pmb::View::AddWebMessageReceived), PostAMessage},
    };
    const std::wstring document = Document(L"end.html", "<p>the end</p>");
    for (const ViewEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        Owned& owned = Make();
        ASSERT_TRUE(owned.controller && owned.view);
        int ended = 0, later = 0;
        c.add(
            owned.view.get(),
            [&] {
                ++ended;
                owned.End();
            },
            [&] { ++later; });
        ASSERT_HRESULT_SUCCEEDED(c.trigger(owned.view.get(), document));
        // Both handlers run in one dispatch: once the first has run, the second had its turn.
        ASSERT_TRUE(pmbtest::PumpUntil([&] { return ended > 0; }));
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(later, 0) << "a handler of a closed view was called";
    }
    ExpectANewPageWorks();
}

// Handlers and completions that throw: the exception stops at the layer's edge, the next
// handler still runs, and the page goes on working.
TEST_F(Reentrancy, AThrowingHandlerOrCompletionStopsAtTheLayer) {
    Owned& owned = Make();
    ASSERT_TRUE(owned.controller && owned.view);
    const long stoppedBefore = barrier::StoppedCount();
    int keysAfter = 0, messagesAfter = 0;
    pmb::EventToken token;
    owned.controller->AddAcceleratorKeyPressed(
        [](pmb::AcceleratorKeyPressedArgs&) -> HRESULT { throw std::runtime_error("key"); },
        &token);
    owned.controller->AddAcceleratorKeyPressed(
        [&](pmb::AcceleratorKeyPressedArgs& args) { return ++keysAfter, args.PutHandled(TRUE); },
        &token);
    owned.view->AddWebMessageReceived(
        [](pmb::WebMessageReceivedArgs&) -> HRESULT { throw std::bad_alloc(); }, &token);
    owned.view->AddWebMessageReceived(
        [&](pmb::WebMessageReceivedArgs&) { return ++messagesAfter, S_OK; }, &token);

    SendMessageW(owned.Window(), WM_KEYDOWN, VK_F5, 1);
    EXPECT_EQ(keysAfter, 1);
    ASSERT_HRESULT_SUCCEEDED(PostAMessage(owned.view.get(), L""));
    EXPECT_TRUE(pmbtest::PumpUntil([&] { return messagesAfter == 1; }));
    bool completed = false;
    ASSERT_HRESULT_SUCCEEDED(
        owned.view->ExecuteScript(L"1", [&](HRESULT, const wchar_t*) -> HRESULT {
            completed = true;
            throw std::logic_error("completion");
        }));
    EXPECT_TRUE(pmbtest::PumpUntil([&] { return completed; }));
    EXPECT_EQ(barrier::StoppedCount() - stoppedBefore, 3);

    bool answered = false;
    std::wstring json;
    ASSERT_HRESULT_SUCCEEDED(
        owned.view->ExecuteScript(L"'still here'", [&](HRESULT, const wchar_t* result) {
            answered = true;
            json = result ? result : L"";
            return S_OK;
        }));
    EXPECT_TRUE(pmbtest::PumpUntil([&] { return answered; }));
    EXPECT_EQ(json, L"\"still here\"");
}

}  // namespace
