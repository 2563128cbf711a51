/*
 * Hosts plain pages of the browser layer without the editor: a window class registered once, a
 * fresh user data folder per environment, and controllers and views made through the layer's
 * asynchronous calls. Each call that answers through a callback is followed by PumpLayerUntil,
 * which dispatches only the layer's message range and paint messages until a flag set by that
 * callback turns true. StartBareEnvironment comes first; each BarePage then takes the environment,
 * and its view is what NavigateAndWait and Run use.
 */
#include "BareBrowser.h"

#include <shlobj.h>

namespace bench {

namespace {

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeParent() {
    // Registration runs once per process; when it failed, every later call returns null without
    // trying again.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PmBenchBarePage";
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, L"PmBenchBarePage", L"bare page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                           0, 800, 600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

std::wstring FreshFolder() {
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Process id, tick count and a per-process counter keep two folders apart, as in
    // pm-bench-bare-4120-98765-0 and then pm-bench-bare-4120-98790-1; the folder is made along
    // with any missing parents.
    const std::wstring folder = std::wstring(temp) + L"pm-bench-bare-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

}  // namespace

bool PumpLayerUntil(const std::function<bool()>& done, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= deadlineMs) return false;
        MSG msg;
        bool any = false;
        while (PeekMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage,
                            PM_REMOVE)) {
            DispatchMessageW(&msg);
            any = true;
        }
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
        // With no layer message handled, the thread sleeps up to 20 ms or until input arrives
        // before done() is asked again.
        if (!any) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

Microsoft::WRL::ComPtr<pmb::Environment> StartBareEnvironment() {
    Microsoft::WRL::ComPtr<pmb::Environment> environment;
    bool done = false;
    const std::wstring folder = FreshFolder();
    const HRESULT hr =
        pmb::CreateEnvironment(nullptr, folder.c_str(), [&](HRESULT, pmb::Environment* made) {
            done = true;
            environment = made;
            return S_OK;
        });
    if (FAILED(hr) || !PumpLayerUntil([&] { return done; })) return nullptr;
    return environment;
}

BarePage::BarePage(pmb::Environment* environment) : parent_(MakeParent()) {
    // Without an environment or a window, view_ stays null and ok() reports false.
    if (!environment || !parent_) return;
    bool done = false;
    const HRESULT hr = environment->CreateController(parent_, [&](HRESULT e, pmb::Controller* c) {
        done = true;
        if (SUCCEEDED(e)) controller_ = c;
        return S_OK;
    });
    if (FAILED(hr) || !PumpLayerUntil([&] { return done; }) || !controller_) return;
    RECT client{};
    GetClientRect(parent_, &client);
    controller_->PutBounds(client);
    pmb::View* view = nullptr;
    if (SUCCEEDED(controller_->GetView(&view))) view_.Attach(view);
}

BarePage::~BarePage() {
    // Released in reverse of creation: the view, then the closed controller, then the parent
    // window.
    view_.Reset();
    if (controller_) controller_->Close();
    controller_.Reset();
    if (parent_) DestroyWindow(parent_);
}

HWND BarePage::window() const {
    HWND window = nullptr;
    if (controller_) controller_->GetWindow(&window);
    return window;
}

bool BarePage::NavigateAndWait(const std::wstring& uri) {
    // -1 while pending, 0 for a failed navigation, 1 for success.
    int result = -1;
    pmb::EventToken token;
    view_->AddNavigationCompleted(
        [&](pmb::NavigationCompletedArgs& args) {
            BOOL success = FALSE;
            args.GetIsSuccess(&success);
            result = success ? 1 : 0;
            return S_OK;
        },
        &token);
    const bool completed =
        SUCCEEDED(view_->Navigate(uri.c_str())) && PumpLayerUntil([&] { return result >= 0; });
    // The handler writes to locals of this call, so it is removed before returning, also after a
    // timeout.
    view_->RemoveEvent(token);
    return completed && result == 1;
}

HRESULT BarePage::Run(const std::wstring& script, std::wstring* json, DWORD deadlineMs) {
    bool done = false;
    HRESULT outcome = E_PENDING;
    const HRESULT hr = view_->ExecuteScript(script.c_str(), [&](HRESULT e, const wchar_t* text) {
        done = true;
        outcome = e;
        if (json) *json = text ? text : L"";
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    // A script that ends in time gives its own HRESULT, and json its text or an empty string when
    // none came; past deadlineMs the result is ERROR_TIMEOUT as an HRESULT.
    return PumpLayerUntil([&] { return done; }, deadlineMs) ? outcome
                                                            : HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

}  // namespace bench
