// The controller's window as the application sees it: bounds, visibility, focus, keys and what
// a person sees on the screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>

#include "BrowserTestSupport.h"

namespace {

using pmbtest::Page;

// Fixture for every test here: a fresh folder, an environment started on it, and one Page made
// with bounds 10,20,410,320 (400 by 300). A fatal ASSERT in SetUp stops GoogleTest from running
// the test body.
class BrowserController : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = pmbtest::FreshFolder();
        environment_ = pmbtest::StartEnvironment(folder_);
        ASSERT_TRUE(environment_);
        page_ = std::make_unique<Page>(environment_.get(), RECT{10, 20, 410, 320});
        ASSERT_TRUE(page_->ok());
    }
    void TearDown() override {
        // The page, made from the environment, is destroyed before the fixture drops its own
        // environment reference.
        page_.reset();
        environment_ = {};
    }
    // Writes html as a new file in this test's folder and returns its file URL, ready for
    // NavigateAndWait.
    std::wstring Document(const wchar_t* name, const std::string& html) {
        return pmbtest::FileUrl(pmbtest::WriteFile(folder_, name, html));
    }

    std::wstring folder_;
    pmb::Ref<pmb::Environment> environment_;
    std::unique_ptr<Page> page_;
};

TEST_F(BrowserController, BoundsAndVisibilityApplyToTheWindowAndThePage) {
    HWND window = page_->window();
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // The controller's window must have the engine's widget class and be a direct child of the
    // page's parent window.
    EXPECT_STREQ(className, L"Chrome_WidgetWin_0");
    EXPECT_EQ(GetParent(window), page_->parent());
    // PutBounds is given in the parent's client coordinates.
    ASSERT_HRESULT_SUCCEEDED(page_->controller()->PutBounds({30, 40, 330, 240}));
    RECT rect;
    // GetWindowRect gives screen coordinates, so MapWindowPoints, from the screen (null) to the
    // parent, converts both corners (the RECT read as two POINTs) back to client coordinates for
    // the comparison.
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, page_->parent(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 330);
    EXPECT_EQ(rect.bottom, 240);
    std::wstring size;
    // The page's viewport follows the bounds asynchronously, so this polls. 30,40,330,240 is 300
    // by 200, and Run returns JSON, so the expected text has quotes.
    ASSERT_TRUE(pmbtest::PumpUntil([&] {
        page_->Run(L"innerWidth + 'x' + innerHeight", &size);
        return size == L"\"300x200\"";
    })) << "page viewport: "
        << std::string(size.begin(), size.end());
    // A zoom factor of 2 halves the CSS pixels: 300/2 = 150 and 200/2 = 100.
    page_->controller()->PutZoomFactor(2.0);
    ASSERT_TRUE(pmbtest::PumpUntil([&] {
        page_->Run(L"innerWidth + 'x' + innerHeight", &size);
        return size == L"\"150x100\"";
    })) << "zoomed viewport: "
        << std::string(size.begin(), size.end());

    // Hiding is checked without pumping, so the native window must be hidden by the time
    // PutIsVisible returns, and GetIsVisible must report the new state.
    ASSERT_HRESULT_SUCCEEDED(page_->controller()->PutIsVisible(FALSE));
    EXPECT_FALSE(IsWindowVisible(window));
    BOOL visible = TRUE;
    page_->controller()->GetIsVisible(&visible);
    EXPECT_FALSE(visible);
    page_->controller()->PutIsVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(BrowserController, FocusEventsFollowTheWindowsFocus) {
    int got = 0, lost = 0;
    pmb::EventToken a, b;
    page_->controller()->AddGotFocus([&] { return ++got, S_OK; }, &a);
    page_->controller()->AddLostFocus([&] { return ++lost, S_OK; }, &b);
    // Focus starts in the parent, so MoveFocus has focus to move from. Got and lost focus are then
    // counted without pumping: each event must fire once, during the call that moves the focus.
    SetForegroundWindow(page_->parent());
    SetFocus(page_->parent());
    ASSERT_HRESULT_SUCCEEDED(page_->controller()->MoveFocus(pmb::kMoveFocusProgrammatic));
    EXPECT_EQ(GetFocus(), page_->window());
    EXPECT_EQ(got, 1);
    SetFocus(page_->parent());
    EXPECT_EQ(lost, 1);
}

TEST_F(BrowserController, KeysAreOfferedAsAcceleratorsFirst) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"keys.html", "<input id=i>")));
    // window.mark detects a reload: a reloaded page has a fresh window object where mark is
    // undefined.
    ASSERT_HRESULT_SUCCEEDED(
        page_->Run(L"window.mark = 1; document.getElementById('i').focus(); 1"));
    std::vector<std::pair<pmb::KeyEventKind, UINT>> offered;
    bool handle = true;
    pmb::EventToken token;
    // Records every key that is offered, but marks it handled only for F5, and only while handle
    // is true.
    page_->controller()->AddAcceleratorKeyPressed(
        [&](pmb::AcceleratorKeyPressedArgs& args) {
            pmb::KeyEventKind kind;
            UINT key = 0;
            args.GetKeyEventKind(&kind);
            args.GetVirtualKey(&key);
            offered.emplace_back(kind, key);
            return args.PutHandled(handle && key == VK_F5);
        },
        &token);
    HWND window = page_->window();
    // Handled: the page does not reload.
    SendMessageW(window, WM_KEYDOWN, VK_F5, 1);
    // Pumps for one second with a condition that is never true, so a reload has time to happen if
    // the handled flag were ignored.
    pmbtest::PumpUntil([] { return false; }, 1000);
    std::wstring mark;
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"String(window.mark)", &mark));
    EXPECT_EQ(mark, L"\"1\"");
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].first, pmb::kKeyDown);
    EXPECT_EQ(offered[0].second, static_cast<UINT>(VK_F5));
    // Other keys and characters reach the page.
    SendMessageW(window, WM_KEYDOWN, 'X', 1);
    SendMessageW(window, WM_CHAR, L'x', 1);
    // 0xC0000001 sets bits 30 and 31 (the key was down and is now being released) with a repeat
    // count of 1, as a real key-up has.
    SendMessageW(window, WM_KEYUP, 'X', 0xC0000001);
    // A character outside ASCII, sent directly as WM_CHAR, must reach the input as well.
    SendMessageW(window, WM_CHAR, L'\u3042', 1);
    std::wstring value;
    ASSERT_TRUE(pmbtest::PumpUntil(
        [&] {
            page_->Run(L"document.getElementById('i').value", &value);
            return value == L"\"x\u3042\"";
        },
        5000));
    // F5 is still the only key offered; X with no modifier is not an accelerator.
    EXPECT_EQ(offered.size(), 1u) << "plain typing is no accelerator";
    // With Ctrl held a letter is offered.
    BYTE keys[256];
    // Ctrl is faked by setting the high bit of VK_CONTROL in this thread's keyboard state. It is
    // cleared right after, so later keys do not see Ctrl held.
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, 'B', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // This is checked straight after SendMessage, with no pumping, so Ctrl+B must be offered while
    // WM_KEYDOWN is being handled.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1].second, static_cast<UINT>('B'));
    // Not handled: F5 reloads as in a browser.
    handle = false;
    SendMessageW(window, WM_KEYDOWN, VK_F5, 1);
    EXPECT_TRUE(pmbtest::PumpUntil(
        [&] {
            page_->Run(L"String(window.mark)", &mark);
            return mark == L"\"undefined\"";
        },
        10000));
}

TEST_F(BrowserController, ImeTextReachesThePage) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"ime.html", "<input id=i>")));
    HWND window = page_->window();
    // The input context is taken from the controller window once that window is in the foreground
    // and has focus, and the input has page focus.
    SetForegroundWindow(page_->parent());
    page_->controller()->MoveFocus(pmb::kMoveFocusProgrammatic);
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"document.getElementById('i').focus(); 1"));
    HIMC context = ImmGetContext(window);
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, TRUE);
    std::wstring value;
    const auto valueIs = [&](const std::wstring& expected) {
        return pmbtest::PumpUntil(
            [&] {
                page_->Run(L"document.getElementById('i').value", &value);
                return value == L"\"" + expected + L"\"";
            },
            5000);
    };
    // The composition shows in the page while it is made, and the result is put in once.
    wchar_t first[] = L"\u65e5\u672c";
    // SCS_SETSTR takes the length in bytes without the terminator. The array holds 3 wchar_t
    // including the terminator, so 6 - 2 = 4 bytes, which is two characters.
    ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, first,
                                         sizeof(first) - sizeof(wchar_t), nullptr, 0));
    // The uncommitted composition must already show in the input's value.
    EXPECT_TRUE(valueIs(first)) << "while composing";
    // CPS_COMPLETE commits the composition. The second, one-character composition is then
    // committed the same way.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    wchar_t second[] = L"\u8a9e";
    ImmSetCompositionStringW(context, SCS_SETSTR, second, sizeof(second) - sizeof(wchar_t), nullptr,
                             0);
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    // The context is released before waiting, so it is not held while the page catches up.
    ImmReleaseContext(window, context);
    std::string shown;
    const bool whole = valueIs(L"\u65e5\u672c\u8a9e");
    // On failure the value is printed as decimal code units, so a doubled or missing character is
    // easy to see.
    for (wchar_t c : value) shown += " " + std::to_string(static_cast<unsigned>(c));
    EXPECT_TRUE(whole) << "code points:" << shown;
}

TEST_F(BrowserController, TabAtTheLastPlaceAsksToMoveFocusOut) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"tab.html", "<input id=a><input id=b>")));
    std::vector<pmb::MoveFocusReason> requests;
    pmb::EventToken token;
    // Records each request's reason and marks it handled, so the host, not the page, decides where
    // focus goes.
    page_->controller()->AddMoveFocusRequested(
        [&](pmb::MoveFocusRequestedArgs& args) {
            pmb::MoveFocusReason reason;
            args.GetReason(&reason);
            requests.push_back(reason);
            return args.PutHandled(TRUE);
        },
        &token);
    HWND window = page_->window();
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"document.getElementById('a').focus(); 1"));
    // Tab from a moves focus to b inside the page, and no request to leave is raised.
    SendMessageW(window, WM_KEYDOWN, VK_TAB, 1);
    std::wstring active;
    ASSERT_TRUE(pmbtest::PumpUntil(
        [&] {
            page_->Run(L"document.activeElement.id", &active);
            return active == L"\"b\"";
        },
        5000))
        << "Tab inside the page moves inside it";
    EXPECT_TRUE(requests.empty());
    // Tab from b, the last focusable element, has nowhere to go inside the page, so the controller
    // asks to move focus to the next control outside it.
    SendMessageW(window, WM_KEYDOWN, VK_TAB, 1);
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return !requests.empty(); }, 5000));
    EXPECT_EQ(requests[0], pmb::kMoveFocusNext);
}

TEST_F(BrowserController, MouseClicksReachThePageWhereTheyHappen) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"mouse.html", "<body style='margin:0'>x</body>")));
    std::vector<std::wstring> messages;
    // Collection starts before the click listener is installed, so the first click's message
    // cannot be missed.
    page_->CollectMessages(&messages);
    ASSERT_HRESULT_SUCCEEDED(
        page_->Run(L"document.addEventListener('click', e => chrome.webview.postMessage("
                   L"'click ' + e.clientX + ' ' + e.clientY)); 1"));
    HWND window = page_->window();
    // MAKELPARAM(50, 60) is x 50, y 60 in the controller window's client area. With margin 0 and
    // zoom 1 these equal the page's CSS coordinates.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return !messages.empty(); }, 5000));
    EXPECT_EQ(messages[0], L"click 50 60");
    EXPECT_EQ(GetFocus(), window) << "a click takes the focus";
    // With zoom the page's coordinates shrink with it.
    page_->controller()->PutZoomFactor(2.0);
    std::wstring width;
    ASSERT_TRUE(pmbtest::PumpUntil([&] {
        page_->Run(L"String(innerWidth)", &width);
        return width == L"\"200\"";
    }));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return messages.size() == 2; }, 5000));
    // The same point in the window at zoom 2 is 50/2, 60/2 in CSS pixels.
    EXPECT_EQ(messages[1], L"click 25 30");
}

TEST_F(BrowserController, TheWindowShowsTheDocument) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(
        L"shown.html",
        "<body style='margin:0;background:#fff'><div style='font:bold 90px sans-serif;color:#000'>"
        "\xe6\x96\x87\xe5\xad\x97 Text</div></body>")));
    HWND window = page_->window();
    // Raises the parent, so the screen copy below shows this window rather than whatever overlaps
    // it.
    SetWindowPos(page_->parent(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Counts dark and light pixels of the window as the screen shows it.
    int dark = 0, light = 0;
    // Called repeatedly by PumpUntil. UpdateWindow flushes any pending paint, then the window's
    // screen area is copied into a memory bitmap and every second pixel in x and y is read.
    const auto sample = [&] {
        UpdateWindow(window);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        dark = light = 0;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2) {
                const COLORREF c = GetPixel(memory, x, y);
                const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
                // An RGB sum below 150 (out of 765) counts as dark, and above 700 counts as light.
                if (sum < 150) ++dark;
                if (sum > 700) ++light;
            }
        // The GDI objects are restored and freed on every call, because the sample may run many
        // times.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        // The bold black text must give over 200 dark samples, and the white background must
        // outnumber them. A blank white or all-black window fails.
        return dark > 200 && light > dark;
    };
    EXPECT_TRUE(pmbtest::PumpUntil(sample, 10000)) << "dark " << dark << " light " << light;
}

}  // namespace
