/*
 * Test helpers that make the asynchronous browser layer behave synchronously. Each call registers
 * a callback that sets a local flag, then PumpUntil dispatches layer messages and paints until
 * that flag is set or the timeout passes. Page owns a parent window, a controller and its view,
 * and releases them in reverse order. The helpers also make unique temp folders, write files and
 * build file URLs.
 */
#include "BrowserTestSupport.h"

#include <shlobj.h>

#include <atomic>

#include "platform/browser/BrowserProcess.h"
#include "platform/browser/ProgramStart.h"
#include "tests/support/TestWindows.h"

namespace pmbtest {

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time right across GetTickCount wrapping.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        // Waits at most 50 ms, or the time left, for queued input before draining.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(50, timeoutMs - elapsed),
                                  QS_ALLINPUT);
        MSG msg;
        while (
            PeekMessageW(&msg, nullptr, pmb::kFirstLayerMessage, pmb::kLastLayerMessage, PM_REMOVE))
            DispatchMessageW(&msg);
        // Painting and input of the test windows.
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

std::wstring FreshFolder() {
    // The counter keeps names apart for folders made within the same tick.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"pmb-test-" +
                          std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
    // Missing parent folders are created too.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

std::wstring WriteFile(const std::wstring& folder, const wchar_t* name, const std::string& bytes) {
    const std::wstring path = folder + L"\\" + name;
    // CREATE_ALWAYS replaces any existing file with the given bytes.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

pmb::Ref<pmb::Environment> StartEnvironment(const std::wstring& folder, HRESULT* error) {
    pmb::Ref<pmb::Environment> environment;
    bool done = false;
    HRESULT outcome =
        pmb::CreateEnvironment(nullptr, folder.c_str(), [&](HRESULT e, pmb::Environment* created) {
            done = true;
            if (created != nullptr) environment = pmb::Ref<pmb::Environment>::Share(created);
            return e;
        });
    // The pump runs only when the creation call succeeded. A pump that runs out of time is
    // reported as ERROR_TIMEOUT.
    if (SUCCEEDED(outcome) && !PumpUntil([&] { return done; }))
        outcome = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (error != nullptr) *error = outcome;
    return environment;
}

namespace {

HWND MakeParent() {
    return pmtest::MakePlainWindow(L"PmbTestParent", L"browser test", 700, 560,
                                   static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

}  // namespace

Page::Page(pmb::Environment* environment, RECT bounds) : parent_(MakeParent()) {
    // Without an environment the page has only its parent window, and window() returns null.
    if (environment == nullptr) return;
    bool done = false;
    HRESULT hr = environment->CreateController(parent_, [&](HRESULT e, pmb::Controller* created) {
        done = true;
        if (SUCCEEDED(e) && created != nullptr)
            controller_ = pmb::Ref<pmb::Controller>::Share(created);
        return S_OK;
    });
    // On any failure controller_ stays empty.
    if (FAILED(hr) || !PumpUntil([&] { return done; }) || !controller_) return;
    pmb::View* view = nullptr;
    if (SUCCEEDED(controller_->GetView(&view))) view_ = pmb::Ref<pmb::View>(view);
    controller_->PutBounds(bounds);
}

Page::~Page() {
    // The view is released first, then the controller is closed, and the parent window is
    // destroyed last.
    view_ = {};
    if (controller_) controller_->Close();
    controller_ = {};
    DestroyWindow(parent_);
}

HWND Page::window() {
    HWND window = nullptr;
    if (controller_) controller_->GetWindow(&window);
    return window;
}

void Page::CollectMessages(std::vector<std::wstring>* messages) {
    pmb::EventToken token;
    // The handler is never removed, so the messages vector must outlive the page.
    view_->AddWebMessageReceived(
        [messages](pmb::WebMessageReceivedArgs& args) {
            std::wstring text;
            args.TryGetWebMessageAsString(&text);
            messages->push_back(text);
            return S_OK;
        },
        &token);
}

bool Page::NavigateAndWait(const std::wstring& uri) {
    // -1 means pending, 0 means failed and 1 means succeeded.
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
    const bool started = SUCCEEDED(view_->Navigate(uri.c_str()));
    const bool completed = started && PumpUntil([&] { return result >= 0; });
    // The handler is removed so a later navigation does not write to this call's local.
    view_->RemoveEvent(token);
    return completed && result == 1;
}

HRESULT Page::Run(const std::wstring& script, std::wstring* json, DWORD timeoutMs) {
    bool done = false;
    HRESULT outcome = E_PENDING;
    HRESULT hr = view_->ExecuteScript(script.c_str(), [&](HRESULT e, const wchar_t* result) {
        done = true;
        outcome = e;
        // A null result is stored as an empty string.
        if (json != nullptr) *json = result != nullptr ? result : L"";
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (!PumpUntil([&] { return done; }, timeoutMs)) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    return outcome;
}

std::wstring FileUrl(const std::wstring& path) {
    std::wstring url = L"file:///" + path;
    for (wchar_t& c : url)
        if (c == L'\\') c = L'/';
    return url;
}

}  // namespace pmbtest
