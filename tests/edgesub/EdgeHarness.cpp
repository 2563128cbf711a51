/*
 * Gives engine-library tests a way to run the engine and watch what it does. The recording
 * callbacks cast their context pointer to a CallbackLog and count or store each call in it.
 * ScratchAppData redirects the shell's local application data folders through the User Shell
 * Folders registry key. Nested objects form a stack in ActiveScratch, and the outermost object
 * holds a named mutex shared by the whole prefix. EdgeInstance creates one engine in a TestHost
 * window with its log as context, and it waits for results by pumping messages through PumpUntil.
 * LocalImageServer answers loopback HTTP requests from its own thread.
 */
#include <winsock2.h>

#include "EdgeHarness.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <nlohmann/json.hpp>

#include "edgesub/Edge.h"
#include "testhost/HostFiles.h"

namespace edgesub_harness {

namespace {

CallbackLog& LogOf(void* context) { return *static_cast<CallbackLog*>(context); }

INT_PTR PMCALL CbUnused(void*) { return 0; }
// The comma operator increments the counter and then returns 0.
INT_PTR PMCALL CbGotFocus(void* c) { return ++LogOf(c).gotFocus, 0; }
INT_PTR PMCALL CbNavigationCompleted(void* c) { return ++LogOf(c).navigationCompleted, 0; }
INT_PTR PMCALL CbAcceleratorKey(void* c, int message, int key) {
    if (!c) return 0;
    LogOf(c).keys.emplace_back(message, key);
    // Tests set acceleratorAnswer to choose what the library receives back for each key.
    return LogOf(c).acceleratorAnswer;
}
INT_PTR PMCALL CbMoveFocus(void* c, int reason) {
    if (c) LogOf(c).moveFocus.push_back(reason);
    return 0;
}
INT_PTR PMCALL CbClick(void* c, const wchar_t* text) {
    // Only the exact text "click" is counted, but 1 is returned for every call.
    if (c && text && std::wstring(text) == L"click") ++LogOf(c).clicks;
    return 1;
}
INT_PTR PMCALL CbFileDropped(void* c, const wchar_t* text) {
    // A null text is stored as an empty string, so one entry is still recorded for each drop.
    if (c) LogOf(c).drops.emplace_back(text ? text : L"");
    return 0;
}

// Positional aggregate: the order must match the field order of PmEngineCallbacks.
const PmEngineCallbacks kCallbacks = {CbUnused,         CbGotFocus,  CbNavigationCompleted,
                                      CbAcceleratorKey, CbMoveFocus, CbClick,
                                      CbFileDropped};

std::wstring Utf16(const std::string& utf8) {
    // The first call, with a null buffer, returns the needed length; explicit lengths mean no
    // terminator is counted. An empty input gives 0 and an empty result.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

}  // namespace

const PmEngineCallbacks& RecordingCallbacks() { return kCallbacks; }

EdgeLibrary& Library() {
    // The lambda runs only on the first call. If the DLL fails to load, the entry points stay
    // null.
    static EdgeLibrary library = [] {
        EdgeLibrary l;
        l.module = LoadLibraryW((ProgramFolder() + L"PmHtmleEdgeSub.dll").c_str());
        if (!l.module) return l;
        l.entry = reinterpret_cast<PmFnEdgeSubEntry>(GetProcAddress(l.module, "EdgeSubEntry"));
        l.deleteData =
            reinterpret_cast<PmFnDeleteEdgeSubData>(GetProcAddress(l.module, "DeleteEdgeSubData"));
        return l;
    }();
    return library;
}

namespace {

// The shell reads the user's folders from here on every query; values may hold variables.
const wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kLocalName[] = L"Local AppData";
const wchar_t kLowName[] = L"{A520A1A4-1780-4FF6-BD18-167343C5AF16}";

// RRF_NOEXPAND keeps variables such as %USERPROFILE% unexpanded, so the value can be written back
// as REG_EXPAND_SZ. A missing value gives an empty string.
std::wstring ReadShellFolder(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    // RegGetValueW takes the buffer size in bytes, not characters.
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, name,
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return L"";
    return value;
}

LSTATUS WriteShellFolder(const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // An empty value deletes the entry instead of writing an empty path.
    if (value.empty())
        status = RegDeleteValueW(key, name);
    else
        status = RegSetValueExW(key, name, 0, REG_EXPAND_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status;
}

}  // namespace

// Scratch folders nest; each one gives back the folders of the one it replaced.
std::vector<std::pair<std::wstring, std::wstring>>& ActiveScratch() {
    // Stack of (Local, LocalLow) pairs; back() is the innermost live ScratchAppData.
    static std::vector<std::pair<std::wstring, std::wstring>> active;
    return active;
}

namespace {

// Wine's own values, put back when the registry still names a scratch folder that a killed
// run left behind.
const wchar_t kDefaultLocal[] = L"%USERPROFILE%\\AppData\\Local";
const wchar_t kDefaultLow[] = L"%USERPROFILE%\\AppData\\LocalLow";
const wchar_t kScratchPrefix[] = L"PmEdgeSubAppData";
// Held by the outermost scratch folder of a program; named in the prefix's session, so the
// x64 and x86 programs of one prefix share it.
const wchar_t kLockName[] = L"Local\\PmEdgeSubScratchAppData";
// Five minutes, so a waiting program outlasts another program's scratch period instead of failing
// at once.
constexpr DWORD kLockWaitMs = 300000;

std::wstring OriginalFolder(const wchar_t* name, const wchar_t* fallback) {
    std::wstring value = ReadShellFolder(name);
    // Any value holding the scratch prefix must come from an earlier run, so the default is kept
    // instead of that value.
    return value.find(kScratchPrefix) != std::wstring::npos ? fallback : value;
}

bool& ScratchLocked() {
    // Set only by the outermost object; nested objects read it to decide whether they may touch
    // the registry.
    static bool locked = false;
    return locked;
}

HANDLE TakeScratchLock() {
    HANDLE lock = CreateMutexW(nullptr, FALSE, kLockName);
    if (!lock) return nullptr;
    DWORD wait = WaitForSingleObject(lock, kLockWaitMs);
    // WAIT_ABANDONED means the last holder ended without releasing; ownership still passes to this
    // thread. On timeout the handle is closed and null is returned.
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return lock;
    CloseHandle(lock);
    return nullptr;
}

}  // namespace

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    // The returned buffer is freed whether or not the call succeeded; CoTaskMemFree ignores null.
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    CoTaskMemFree(path);
    return result;
}

ScratchAppData::ScratchAppData() {
    // Only the outermost object takes the lock and records the registry's own values. A nested one
    // records the enclosing scratch folders, so its destructor hands them back.
    if (ActiveScratch().empty()) {
        lock_ = TakeScratchLock();
        ScratchLocked() = lock_ != nullptr;
        oldLocal_ = OriginalFolder(kLocalName, kDefaultLocal);
        oldLow_ = OriginalFolder(kLowName, kDefaultLow);
    } else {
        oldLocal_ = ActiveScratch().back().first;
        oldLow_ = ActiveScratch().back().second;
    }
    std::wstring base = MakeTempFolder(kScratchPrefix);
    local_ = base + L"Local";
    low_ = base + L"LocalLow";
    CreateDirectoryW(local_.c_str(), nullptr);
    CreateDirectoryW(low_.c_str(), nullptr);
    // Pushed even without the lock, so the destructor's pop_back always matches.
    ActiveScratch().emplace_back(local_, low_);
    // Without the lock another program may give the folders back at any moment: leave the
    // registry alone and let Took() say so.
    if (!ScratchLocked()) return;
    writeError_ = WriteShellFolder(kLocalName, local_);
    if (writeError_ == ERROR_SUCCESS) writeError_ = WriteShellFolder(kLowName, low_);
    // Success is judged by what the shell resolves after the write, not by the write status alone.
    took_ = KnownFolder(FOLDERID_LocalAppData) == local_ &&
            KnownFolder(FOLDERID_LocalAppDataLow) == low_;
}

ScratchAppData::~ScratchAppData() {
    ActiveScratch().pop_back();
    if (ScratchLocked()) {
        // Restores the folders this object replaced: the enclosing scratch pair for a nested
        // object, or the original values for the outermost.
        WriteShellFolder(kLocalName, oldLocal_);
        WriteShellFolder(kLowName, oldLow_);
    }
    // Only the outermost object has lock_. The registry is restored above before the mutex is
    // released, so no other program sees a half-restored pair.
    if (lock_) {
        ScratchLocked() = false;
        ReleaseMutex(lock_);
        CloseHandle(lock_);
    }
}

bool ScratchAppData::Unresolvable(bool local, bool low) {
    // Without the scratch folders in place, it never writes into the real registry values.
    if (!took_) return false;
    // A folder on a drive that does not exist is one the shell cannot resolve.
    const std::wstring nowhere = L"Q:\\PmNoSuchFolder\\AppData";
    if (local && WriteShellFolder(kLocalName, nowhere) != ERROR_SUCCESS) return false;
    if (low && WriteShellFolder(kLowName, nowhere) != ERROR_SUCCESS) return false;
    // A folder that was not asked to be broken counts as satisfied; each broken one must now
    // resolve to empty. The destructor writes the earlier values back.
    return (!local || KnownFolder(FOLDERID_LocalAppData).empty()) &&
           (!low || KnownFolder(FOLDERID_LocalAppDataLow).empty());
}

std::wstring ScratchAppData::Describe() const {
    HKEY key = nullptr;
    // The key is opened only to report its status code in the message.
    LSTATUS open = RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE, &key);
    if (key) RegCloseKey(key);
    return L"the shell resolves [" + KnownFolder(FOLDERID_LocalAppData) + L"] and [" +
           KnownFolder(FOLDERID_LocalAppDataLow) + L"], the scratch folders are [" + local_ +
           L"] and [" + low_ + L"]; the registry holds [" + ReadShellFolder(kLocalName) +
           L"], opening its key gives " + std::to_wstring(open) + L", writing gave " +
           std::to_wstring(writeError_);
}

// Messages are drained before done() is checked, so a predicate that is already true still
// dispatches once. The unsigned tick difference stays correct across GetTickCount wrap.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        // Sleeps up to 20 ms but wakes as soon as any input arrives for the thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    // The predicate never holds, so this dispatches messages for the full ms.
    PumpUntil([] { return false; }, ms);
}

std::string UnixPathOf(const std::wstring& windowsPath) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Looked up at run time, so the function exists only under Wine. Elsewhere the UTF-8 form of
    // the Windows path is returned.
    auto unixName = reinterpret_cast<UnixName>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!unixName) return Utf8(windowsPath);
    char* name = unixName(windowsPath.c_str());
    std::string result = name ? name : "";
    // The name comes from the process heap and is released here; a null name gives an empty
    // string.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content skips WriteFile; written stays 0, which equals the size 0, so the result is
    // true.
    BOOL ok = bytes.empty() ||
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

EdgeInstance::EdgeInstance() {
    // The folder is made before any engine call, so the destructor can remove it even when the
    // library is unavailable.
    folder_ = MakeTempFolder(L"PmEdgeSubPages");
    const PmEngineFunctionTable* t = Library().table;
    if (!t) return;
    handle_ = t->CreateEdge(host_.ParentWindow());
    if (!handle_) return;
    // The log becomes the context of every callback, so each instance records only its own events.
    t->SetCallbackContext(handle_, &log_);
    // Ready only when WaitWebViewReady returns exactly 1; the size is set only then.
    ready_ = t->WaitWebViewReady(handle_) == 1;
    if (ready_) t->SetEdgeWindowPos(handle_, 0, 0, 800, 600);
}

EdgeInstance::~EdgeInstance() {
    if (handle_) Library().table->DestroyEdge(handle_);
    // Lets messages caused by the destruction dispatch before the folder is removed.
    PumpFor(50);
    RemoveFolderTree(folder_);
}

void EdgeInstance::Destroy() {
    if (handle_) Library().table->DestroyEdge(handle_);
    // Cleared so the destructor does not destroy the same handle again.
    handle_ = nullptr;
}

bool EdgeInstance::Load(const std::string& html, const wchar_t* name) {
    if (!WriteFileBytes(PathOf(name), html)) return false;
    // Counted before navigating, so only a completion from this navigation satisfies the wait.
    int before = log_.navigationCompleted;
    auto* edge = static_cast<edgesub::CEdge*>(handle_);
    T().NavigateW(handle_, PathOf(name).c_str());
    if (!PumpUntil([&] { return log_.navigationCompleted > before; })) return false;
    // The listeners' script completes shortly after the navigation.
    return PumpUntil([&] { return edge->scriptDone == 1; }, 5000);
}

std::wstring EdgeInstance::Call(const wchar_t* method, const std::string& paramsJson) {
    auto* edge = static_cast<edgesub::CEdge*>(handle_);
    bool done = false;
    std::wstring reply;
    HRESULT hr = edge->view->CallDevToolsProtocolMethod(method, Utf16(paramsJson).c_str(),
                                                        [&](HRESULT error, const wchar_t* json) {
                                                            if (SUCCEEDED(error) && json)
                                                                reply = json;
                                                            done = true;
                                                            return S_OK;
                                                        });
    // A failed call returns empty at once, without pumping.
    if (FAILED(hr)) return L"";
    PumpUntil([&] { return done; });
    return reply;
}

std::wstring EdgeInstance::Eval(const std::wstring& expression) {
    // Wrapping in String() makes every value a string. For example, "1+1" becomes "String(1+1)",
    // and the reply's value "2" is returned as L"2".
    nlohmann::json params = {{"expression", "String(" + Utf8(expression) + ")"},
                             {"returnByValue", true}};
    std::wstring reply = Call(L"Runtime.evaluate", params.dump());
    if (reply.empty()) return L"<error>";
    // Parsing without exceptions marks bad JSON as discarded instead of throwing.
    nlohmann::json result = nlohmann::json::parse(Utf8(reply), nullptr, false);
    if (result.is_discarded() || result.contains("exceptionDetails")) return L"<error>";
    const auto& value = result["result"]["value"];
    return value.is_string() ? Utf16(value.get<std::string>()) : L"<error>";
}

DWORD EdgeInstance::BrowserProcessId() {
    auto* edge = static_cast<edgesub::CEdge*>(handle_);
    DWORD pid = 0;
    // Stays 0 when the engine has no environment.
    if (edge->environment) edge->environment->GetBrowserProcessId(&pid);
    return pid;
}

std::wstring TakeBstr(BSTR text) {
    // SysStringLen keeps embedded nulls. A null BSTR gives "<null>", and SysFreeString ignores it.
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    return result;
}

void BlockPage(EdgeInstance& edge, int ms) {
    auto* e = static_cast<edgesub::CEdge*>(edge.Handle());
    // A busy loop until Date.now() passes now + ms. With no completion handler, the call returns
    // without waiting.
    std::wstring params = L"{\"expression\":\"(() => {var t = Date.now() + " + std::to_wstring(ms) +
                          L";while (Date.now() < t) {}})()\"}";
    e->view->CallDevToolsProtocolMethod(L"Runtime.evaluate", params.c_str(), nullptr);
}

}  // namespace edgesub_harness

namespace edgesub_harness {

LocalImageServer::LocalImageServer(std::string body) : body_(std::move(body)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back.
    address.sin_port = 0;
    int length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        // On failure listener_ keeps its sentinel, Port() stays 0 and no thread starts.
        return;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    // Started only after listener_ and port_ are set, since Run reads listener_.
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
}

LocalImageServer::~LocalImageServer() {
    InterlockedExchange(&stop_, 1);
    // Closing the listener makes the blocking accept fail, so Run returns even without another
    // connection.
    if (listener_ != ~uintptr_t(0)) closesocket(static_cast<SOCKET>(listener_));
    if (thread_) {
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
    }
}

DWORD WINAPI LocalImageServer::ThreadMain(void* self) {
    static_cast<LocalImageServer*>(self)->Run();
    return 0;
}

void LocalImageServer::Run() {
    while (!stop_) {
        SOCKET client = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        char request[4096];
        // A single recv of up to 4096 bytes; the request is neither parsed nor checked.
        int n = recv(client, request, sizeof request, 0);
        if (n > 0) {
            // Counted only when recv returned data.
            InterlockedIncrement(&requests_);
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                std::to_string(body_.size()) +
                                "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n" +
                                body_;
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
        }
        closesocket(client);
    }
}

}  // namespace edgesub_harness
