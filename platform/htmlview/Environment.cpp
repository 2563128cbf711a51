// The browser behind the views of one thread: in a profile folder of its own per process and
// thread (so two host processes never contend for one), started on the thread's first view. A
// browser's completions and events come back as messages to a window of the thread that
// connected to it, so a view made on another thread must never share it: it would wait on a
// thread that may itself be waiting, as the IE engine's views never cross threads either.
#include <shlobj.h>

#include "platform/browser/Controller.h"
#include "platform/browser/Json.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;

Microsoft::WRL::ComPtr<pmb::Environment>& Shared() {
    thread_local Microsoft::WRL::ComPtr<pmb::Environment> environment;
    return environment;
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
    if (!Shared()) {
        std::wstring folder = ProfileFolder();
        if (folder.empty()) return E_FAIL;
        HRESULT result = E_PENDING;
        HRESULT hr = pmb::CreateEnvironment(nullptr, folder.c_str(),
                                            [&result](HRESULT error, pmb::Environment* made) {
                                                if (SUCCEEDED(error)) Shared() = made;
                                                result = error;
                                                return S_OK;
                                            });
        if (FAILED(hr)) return hr;
        hr = WaitForResult(result, kStartTimeoutMs);
        if (FAILED(hr)) return hr;
        PinThisModule();
    }
    *environment = Shared().Get();
    (*environment)->AddRef();
    return S_OK;
}

void EndBrowser() { Shared().Reset(); }

DWORD BrowserProcessId() {
    DWORD pid = 0;
    if (Shared()) Shared()->GetBrowserProcessId(&pid);
    return pid;
}

HRESULT View::Print(bool preview) {
    std::wstring json;
    HRESULT hr = CallMethod(state_->page.Get(), L"Page.printToPDF", L"{}", &json);
    if (FAILED(hr)) return hr;
    pmb::Json reply = pmb::ParseJson(pmb::ToUtf8(json));
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_string()) return E_FAIL;
    std::string bytes = pmb::Unbase64(reply["data"].get<std::string>());
    std::wstring path = ProfileFolder();
    if (path.empty()) return E_FAIL;
    path += preview ? L"\\preview.pdf" : L"\\print.pdf";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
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
