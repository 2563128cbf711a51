// The browser behind the views of one thread: in a profile folder of its own per process and
// thread (so two host processes never contend for one), started on the thread's first view and
// let go as the thread ends (nothing waits then: the browser ends when its pipe closes). The IE
// engine's views never cross threads, and a browser per thread keeps each thread's waits
// independent of every other thread's.
#include <shlobj.h>

#include "platform/browser/BrowserProcess.h"
#include "platform/browser/Controller.h"
#include "platform/browser/Json.h"
#include "platform/htmlview/ViewState.h"
#include "platform/ScopedWin.h"
#include "text/HexDigit.h"
#include "text/JsonString.h"

namespace pmv {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr int kProfileAttempts = 10;

// The thread's environment lives in a fiber-local slot whose callback releases it as the thread
// ends: nothing of the layer waits then. A C++ thread_local with a destructor is not used: on a
// thread made with CreateThread it leaves the whole process hanging in its exit (mingw-w64).
void NTAPI ReleaseAtThreadEnd(void* environment) {
    if (environment != nullptr) static_cast<pmb::Environment*>(environment)->Release();
}

DWORD Slot() {
    static const DWORD slot = FlsAlloc(ReleaseAtThreadEnd);
    return slot;
}

pmb::Environment* Shared() {
    return Slot() == FLS_OUT_OF_INDEXES ? nullptr
                                        : static_cast<pmb::Environment*>(FlsGetValue(Slot()));
}

// Takes a reference of its own to `environment` (which may be null) and drops the old one.
void SetShared(pmb::Environment* environment) {
    if (Slot() == FLS_OUT_OF_INDEXES) return;
    pmb::Environment* old = Shared();
    if (environment != nullptr) environment->AddRef();
    FlsSetValue(Slot(), environment);
    if (old != nullptr) old->Release();
}

std::wstring ProfileFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return L"";
    std::wstring folder = std::wstring(temp) + L"PmHtmlEditView";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetCurrentThreadId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The browser connection lives in this module's threads and windows: unloading the module while
// it runs would pull code from under them, so the module stays loaded from now on.
void PinThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&PinThisModule), &module);
}

}  // namespace

HRESULT SharedEnvironment(pmb::Environment** environment) {
    if (Shared() == nullptr) {
        if (Slot() == FLS_OUT_OF_INDEXES) return HRESULT_FROM_WIN32(GetLastError());
        const std::wstring base = ProfileFolder();
        if (base.empty()) return E_FAIL;
        // The thread's previous browser ends in the background after its last view closed and
        // holds its profile until then: a view made meanwhile starts its browser in the next
        // folder instead of failing.
        HRESULT hr = E_ACCESSDENIED;
        for (int attempt = 0; attempt < kProfileAttempts && hr == E_ACCESSDENIED; ++attempt) {
            const std::wstring folder =
                attempt == 0 ? base : base + L"-" + std::to_wstring(attempt + 1);
            HRESULT result = E_PENDING;
            hr = pmb::CreateEnvironment(nullptr, folder.c_str(),
                                        [&result](HRESULT error, pmb::Environment* made) {
                                            if (SUCCEEDED(error)) SetShared(made);
                                            result = error;
                                            return S_OK;
                                        });
            if (SUCCEEDED(hr)) hr = WaitForResult(result, kStartTimeoutMs);
        }
        if (FAILED(hr)) return hr;
        PinThisModule();
    }
    *environment = Shared();
    if (*environment == nullptr) return E_FAIL;
    (*environment)->AddRef();
    return S_OK;
}

void EndBrowser() { SetShared(nullptr); }

DWORD BrowserProcessId() {
    DWORD pid = 0;
    if (Shared() != nullptr) Shared()->GetBrowserProcessId(&pid);
    return pid;
}

HRESULT View::PrintToPdf(std::string* pdf) {
    std::wstring json;
    HRESULT hr = CallMethod(state_->page.Get(), L"Page.printToPDF", L"{}", &json);
    if (FAILED(hr)) return hr;
    pmb::Json reply = pmb::ParseJson(pmb::ToUtf8(json));
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_string()) return E_FAIL;
    *pdf = pmb::Unbase64(reply["data"].get<std::string>());
    return pdf->empty() ? E_FAIL : S_OK;
}

namespace {

// The browser names a document under Wine by its Unix path; the view's callers know the
// Windows path they navigated to: "file:///C:/...", not percent-encoded.
std::wstring WindowsFileUrl(const std::wstring& source) {
    if (_wcsnicmp(source.c_str(), L"file://", 7) != 0) return source;
    std::string bytes;
    for (size_t i = 7; i < source.size(); ++i) {
        if (source[i] == L'?' || source[i] == L'#') break;
        if (source[i] == L'%' && i + 2 < source.size() && HexDigitValue(source[i + 1]) >= 0 &&
            HexDigitValue(source[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(HexDigitValue(source[i + 1]) * 16 + HexDigitValue(source[i + 2])));
            i += 2;
        } else {
            bytes += pmb::ToUtf8(std::wstring(1, source[i]));
        }
    }
    std::wstring path = pmb::FromUtf8(bytes);
    if (path.size() >= 3 && path[0] == L'/' && path[2] == L':')
        path.erase(0, 1);
    else if (pmb::RunningUnderWine())
        path = pmb::WindowsPathOfUnix(path);
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return L"file:///" + path;
}

}  // namespace

HRESULT View::LocationUrl(std::wstring* url) {
    std::wstring source;
    const HRESULT hr = state_->page->GetSource(&source);
    if (FAILED(hr)) return hr;
    *url = WindowsFileUrl(source);
    return S_OK;
}

HRESULT View::Print(bool preview) {
    std::string bytes;
    HRESULT hr = PrintToPdf(&bytes);
    if (FAILED(hr)) return hr;
    std::wstring path = ProfileFolder();
    if (path.empty()) return E_FAIL;
    path += preview ? L"\\preview.pdf" : L"\\print.pdf";
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    BOOL ok =
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    file.reset();
    if (!ok || written != bytes.size()) return E_FAIL;
    state_->printFile = path;
    return S_OK;
}

std::wstring ScriptString(const std::wstring& text) {
    return pmb::FromUtf8(
        pmb::Json(pmb::ToUtf8(text)).dump(-1, ' ', false, pmb::Json::error_handler_t::replace));
}

bool ParseJsonString(const std::wstring& json, std::wstring* text) {
    pmb::Json value = pmb::ParseJson(pmb::ToUtf8(json));
    if (!value.is_string()) return false;
    *text = pmb::FromUtf8(value.get<std::string>());
    return true;
}

}  // namespace pmv
