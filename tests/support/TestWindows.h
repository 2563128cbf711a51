// Top-level windows that test programs and benchmarks make for themselves.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace pmtest {

// A shown top-level window of a plain class of the program's own (registered on first use,
// one class per name), or null.
inline HWND MakePlainWindow(const wchar_t* className, const wchar_t* title, int width, int height,
                            HBRUSH background = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    wc.hbrBackground = background;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A client's top-level window that notes, for each `message` it gets, whether the test had
// marked a call of the code under test as running (inCall), then runs what the test asked for.
// It shows whether the client's own messages are dispatched inside such a call.
class CallWatchWindow {
public:
    CallWatchWindow(UINT message, bool visible) : message_(message) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, kClass, L"client",
                                  WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, 500, 400,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CallWatchWindow() {
        // The test may have destroyed it already.
        if (IsWindow(window_)) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }
    CallWatchWindow(const CallWatchWindow&) = delete;
    CallWatchWindow& operator=(const CallWatchWindow&) = delete;
    HWND Handle() const { return window_; }

    bool inCall = false;
    std::vector<bool> seen;  // per message: was a call running when it came
    std::function<void()> onMessage;

private:
    static constexpr const wchar_t* kClass = L"PmTestCallWatch";
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CallWatchWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == self->message_) {
            self->seen.push_back(self->inCall);
            if (self->onMessage) self->onMessage();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    UINT message_;
    HWND window_ = nullptr;
};

}  // namespace pmtest
