// The environment: one browser per user data folder, shared by the environments of this process
// on every thread.
#include <windows.h>

#include <atomic>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/BrowserProcess.h"
#include "platform/browser/Controller.h"
#include "platform/browser/RefCounted.h"
#include "platform/browser/ViewArgs.h"

namespace pmb {

namespace {

// Counted atomically: an application may hand its environment to another thread, which then
// makes its own controllers with it (their completions run on that thread).
class EnvironmentImpl : public Environment {
public:
    // The browser is shared through shared_ptr with every controller this environment creates.
    explicit EnvironmentImpl(std::shared_ptr<BrowserProcess> browser)
        : browser_(std::move(browser)) {}

    // Only IID_IUnknown is answered; any other interface gives E_NOINTERFACE and leaves `*object`
    // null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    // The count is atomic, and it starts at 1 for the reference the creator holds.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The last Release deletes the environment, and the destructor is private, so Release is
        // the only way it is destroyed.
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateController(HWND parent, ControllerCompleted completed) override {
        if (!IsWindow(parent)) return E_INVALIDARG;
        // When the browser's connection is already gone, kBrowserGone is returned and no
        // controller is made.
        if (browser_->connection().IsGone()) return kBrowserGone;
        Ref<ControllerImpl> controller(new ControllerImpl(browser_, parent));
        return controller->Start(std::move(completed));
    }

    HRESULT CreateControllerOfClass(HWND parent, const wchar_t* windowClass,
                                    ControllerCompleted completed) override {
        // A null or empty class name is rejected, so the controller's window class is never
        // nameless.
        if (!IsWindow(parent) || windowClass == nullptr || *windowClass == L'\0')
            return E_INVALIDARG;
        if (browser_->connection().IsGone()) return kBrowserGone;
        Ref<ControllerImpl> controller(new ControllerImpl(browser_, parent, windowClass));
        return controller->Start(std::move(completed));
    }

    HRESULT CreateWebResourceResponse(int statusCode, const wchar_t* reasonPhrase,
                                      const wchar_t* headers,
                                      WebResourceResponse** response) override {
        if (response == nullptr) return E_POINTER;
        *response = new WebResourceResponseImpl(statusCode, reasonPhrase ? reasonPhrase : L"",
                                                headers ? headers : L"");
        return S_OK;
    }

    HRESULT GetBrowserVersionString(std::wstring* version) override {
        if (version == nullptr) return E_POINTER;
        *version = browser_->version();
        // An empty version still gets written to the output, but the call reports E_FAIL.
        return version->empty() ? E_FAIL : S_OK;
    }

    HRESULT GetBrowserProcessId(DWORD* pid) override {
        if (pid == nullptr) return E_POINTER;
        *pid = browser_->processId();
        return S_OK;
    }

private:
    virtual ~EnvironmentImpl() = default;

    std::atomic<ULONG> references_{1};
    std::shared_ptr<BrowserProcess> browser_;
};

std::wstring EnvironmentText(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
    // GetEnvironmentVariableW returns 0 for an unset variable and the needed size when the buffer
    // is too small. Both cases give an empty result, so a value of MAX_PATH characters or longer
    // counts as unset.
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

HRESULT CreateEnvironment(const wchar_t* browserExecutable, const wchar_t* userDataFolder,
                          EnvironmentCompleted completed) {
    // A user data folder is required; the executable is optional and is looked up when not given.
    if (userDataFolder == nullptr || *userDataFolder == 0) return E_INVALIDARG;
    const std::wstring executable = browserExecutable != nullptr && *browserExecutable != 0
                                        ? browserExecutable
                                        : BrowserExecutable();
    if (executable.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::shared_ptr<BrowserProcess> browser;
    HRESULT hr = BrowserProcess::Acquire(executable, userDataFolder, &browser);
    if (FAILED(hr)) return hr;
    Ref<EnvironmentImpl> environment(new EnvironmentImpl(browser));
    // Completion is posted to the browser's connection rather than called here, so it never runs
    // before CreateEnvironment returns. The lambda's copy of `environment` keeps the environment
    // alive until then, and a null `completed` is allowed.
    browser->connection().Post([environment, completed] {
        if (completed) completed(S_OK, environment.get());
    });
    return S_OK;
}

std::wstring BrowserExecutable() {
    // The lookup order is the PMH_BROWSER variable, then the fixed path when RunningUnderWine is
    // true, then the first existing file in the install list.
    std::wstring configured = EnvironmentText(L"PMH_BROWSER");
    if (!configured.empty()) return configured;
    if (RunningUnderWine()) return L"/usr/bin/chromium";
    const std::pair<const wchar_t*, const wchar_t*> kInstalls[] = {
        {L"ProgramFiles(x86)", L"\\Microsoft\\Edge\\Application\\msedge.exe"},
        {L"ProgramFiles", L"\\Microsoft\\Edge\\Application\\msedge.exe"},
        {L"ProgramFiles", L"\\Google\\Chrome\\Application\\chrome.exe"},
        {L"ProgramFiles(x86)", L"\\Google\\Chrome\\Application\\chrome.exe"},
        {L"LOCALAPPDATA", L"\\Google\\Chrome\\Application\\chrome.exe"},
    };
    for (const auto& [root, tail] : kInstalls) {
        const std::wstring base = EnvironmentText(root);
        // A root variable that is unset or too long is skipped.
        if (base.empty()) continue;
        const std::wstring path = base + tail;
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    }
    return {};
}

}  // namespace pmb
