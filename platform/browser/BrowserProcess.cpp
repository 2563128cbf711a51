#include "platform/browser/BrowserProcess.h"
#include "platform/browser/ProgramStart.h"

#include <shlobj.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/browser/BrowserLayer.h"

namespace pmb {

namespace {

constexpr wchar_t kLockFileName[] = L"\\PmbBrowser.lock";
constexpr wchar_t kPortFileName[] = L"\\DevToolsActivePort";
constexpr wchar_t kLaunchPidFileName[] = L"\\PmbBrowser.pid";
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCloseTimeoutMs = 10000;

std::mutex registryLock;
std::map<std::wstring, std::weak_ptr<BrowserProcess>>& Registry() {
    static std::map<std::wstring, std::weak_ptr<BrowserProcess>> registry;
    return registry;
}

using WineUnixName = char*(CDECL*)(const wchar_t*);

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return path;
    std::wstring full(buffer, n);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// A Unix path names a file the Windows side sees through the Z: drive.
std::wstring AccessiblePath(const std::wstring& path) {
    if (!path.empty() && path[0] == L'/') return WindowsPathOfUnix(path);
    return path;
}

std::wstring QuoteArgument(const std::wstring& arg) {
    if (arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    for (wchar_t c : arg) {
        if (c == L'"') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

std::wstring ReadSmallFile(const std::wstring& path);

// Wine hands a Unix program the terminal's streams, not ours: a shell silences the browser's
// diagnostics, writes its own process id (which exec hands on to the browser) into pidFile, and
// execs the browser.
std::wstring QuietUnixCommand(const std::vector<std::wstring>& args, const std::wstring& pidFile) {
    const auto quote = [](const std::wstring& arg) {
        std::wstring quoted = L"'";
        for (wchar_t c : arg) {
            if (c == L'\'')
                quoted += L"'\\''";
            else if (c == L'"')
                quoted += L"\\\"";
            else
                quoted += c;
        }
        return quoted + L"'";
    };
    std::wstring line = L"/bin/sh -c \"echo $$ > " + quote(pidFile) + L"; exec";
    for (const std::wstring& arg : args) line += L" " + quote(arg);
    return line + L" >/dev/null 2>&1\"";
}

std::wstring ReadSmallFile(const std::wstring& path) {
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr)) return {};
    return FromUtf8(std::string(buffer, read));
}

}  // namespace

bool RunningUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring UnixPathOf(const std::wstring& windowsPath) {
    auto unixName = reinterpret_cast<WineUnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return windowsPath;
    char* name = unixName(windowsPath.c_str());
    if (name == nullptr) return windowsPath;
    std::wstring result = FromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::wstring WindowsPathOfUnix(const std::wstring& unixPath) {
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

HRESULT BrowserProcess::Acquire(const std::wstring& executable, const std::wstring& folder,
                                std::shared_ptr<BrowserProcess>* browser) {
    const std::wstring full = FullPath(folder);
    const std::wstring key = Lower(full);
    {
        std::lock_guard<std::mutex> lock(registryLock);
        if (auto running = Registry()[key].lock()) {
            if (!running->connection().IsGone()) {
                *browser = running;
                return S_OK;
            }
            // Its browser died: whoever still holds it keeps the dead one, and a new browser
            // takes the folder.
            running->lock_.reset();
        }
    }
    std::shared_ptr<BrowserProcess> started(new BrowserProcess());
    started->key_ = key;
    HRESULT hr = started->Start(executable, full);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(registryLock);
    Registry()[key] = started;
    *browser = std::move(started);
    return S_OK;
}

HRESULT BrowserProcess::Start(const std::wstring& executable, const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(AccessiblePath(executable).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
        return HRESULT_FROM_WIN32(made);
    // Held without sharing for the browser's life: another process's open fails at once.
    lock_.reset(CreateFileW((folder + kLockFileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock_) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                       error == ERROR_ACCESS_DENIED
                   ? E_ACCESSDENIED
                   : HRESULT_FROM_WIN32(error);
    }
    const std::wstring portFile = folder + kPortFileName;
    DeleteFileW(portFile.c_str());

    std::vector<std::wstring> args = {executable,
                                      L"--headless",
                                      L"--no-sandbox",
                                      L"--disable-gpu",
                                      L"--no-first-run",
                                      L"--disable-background-networking",
                                      L"--disable-component-update",
                                      L"--disable-sync",
                                      L"--remote-debugging-port=0",
                                      L"--user-data-dir=" + UnixPathOf(folder),
                                      L"about:blank"};
    std::wstring command;
    if (executable[0] == L'/' && RunningUnderWine()) {
        launchPidFile_ = folder + kLaunchPidFileName;
        DeleteFileW(launchPidFile_.c_str());
        command = QuietUnixCommand(args, UnixPathOf(launchPidFile_));
    } else {
        for (const std::wstring& arg : args)
            command += (command.empty() ? L"" : L" ") + QuoteArgument(arg);
    }

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    ScopedKernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                       0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    DWORD error = 0;
    if (!StartProgram(command, true, startup, &process_, &error)) {
        return error == ERROR_PATH_NOT_FOUND ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                             : HRESULT_FROM_WIN32(error);
    }
    processId_ = process_ ? GetProcessId(process_.get()) : 0;

    unsigned short port = 0;
    std::string path;
    HRESULT hr = WaitForPort(portFile, &port, &path);
    if (SUCCEEDED(hr)) {
        connection_ = Connection::Open(port, path);
        if (!connection_) hr = HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED);
    }
    if (FAILED(hr)) {
        // A browser that started but cannot be reached must not stay behind.
        if (launchPid_ != 0) {
            if (UnixProcessIs(launchPid_, launchStart_)) KillUnixProcess(launchPid_);
        } else if (process_) {
            TerminateProcess(process_.get(), 1);
        }
        return hr;
    }
    if (launchPid_ != 0) processId_ = launchPid_;
    // The first page's renderer starts while the browser tells who it is.
    PrepareSparePage();
    LearnIdentity();
    RecordProcessId();
    return S_OK;
}

HRESULT BrowserProcess::WaitForPort(const std::wstring& portFile, unsigned short* port,
                                    std::string* path) {
    const DWORD start = GetTickCount();
    unsigned polls = 0;
    while (GetTickCount() - start < kStartTimeoutMs) {
        // The browser writes the file whole; a second line means it is complete.
        const std::wstring text = ReadSmallFile(portFile);
        const size_t newline = text.find(L'\n');
        if (newline != std::wstring::npos && newline + 1 < text.size()) {
            *port = static_cast<unsigned short>(_wtoi(text.c_str()));
            std::wstring rest = text.substr(newline + 1);
            while (!rest.empty() && (rest.back() == L'\n' || rest.back() == L'\r')) rest.pop_back();
            *path = ToUtf8(rest);
            if (*port != 0 && !path->empty()) return S_OK;
        }
        // The port is looked for often: start-up time is what a user waits for.
        if (!process_)
            Sleep(3);
        else if (WaitForSingleObject(process_.get(), 3) == WAIT_OBJECT_0)
            return HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED);
        if (++polls % 32 != 0) continue;
        // Under Wine the handle does not tell when the Unix program ends; its id does.
        if (launchPid_ == 0 && !launchPidFile_.empty()) LearnLaunchPid();
        if (launchPid_ != 0 && !UnixProcessIs(launchPid_, launchStart_))
            return HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED);
    }
    return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
}

void BrowserProcess::LearnLaunchPid() {
    launchPid_ = static_cast<DWORD>(_wtoi(ReadSmallFile(launchPidFile_).c_str()));
    launchStart_ = launchPid_ != 0 ? UnixProcessStartTime(launchPid_) : 0;
}

void BrowserProcess::LearnIdentity() {
    // Both questions go out together and are waited for once.
    // The count outlives this frame: a reply after the time-out still finds it.
    auto answered = std::make_shared<int>(0);
    connection_->Call(
        "Browser.getVersion", nullptr, "", [this, answered](HRESULT hr, const Json& r) {
            ++*answered;
            if (FAILED(hr)) return;
            const std::string product = JsonString(r, "product");
            const size_t slash = product.find('/');
            version_ = FromUtf8(slash == std::string::npos ? product : product.substr(slash + 1));
        });
    // Under Wine the process id that CreateProcess reports is not the Unix one.
    connection_->Call("SystemInfo.getProcessInfo", nullptr, "",
                      [this, answered](HRESULT hr, const Json& r) {
                          ++*answered;
                          const Json& list = JsonMember(r, "processInfo");
                          if (FAILED(hr) || !list.is_array()) return;
                          for (const Json& entry : list)
                              if (JsonString(entry, "type") == "browser")
                                  processId_ = static_cast<DWORD>(JsonInt(entry, "id"));
                      });
    connection_->WaitUntil([answered] { return *answered == 2; }, 10000);
}

void BrowserProcess::PrepareSparePage() {
    spare_ = Spare::kPreparing;
    // The browser opened a blank page of its own while starting; its renderer is on its way
    // already, which makes it the quickest page to have. Without one a page is made.
    HRESULT hr =
        connection_->Call("Target.getTargets", nullptr, "", [this](HRESULT error, const Json& r) {
            const Json& list = JsonMember(r, "targetInfos");
            if (SUCCEEDED(error) && list.is_array())
                for (const Json& info : list)
                    if (JsonString(info, "type") == "page" && !JsonBool(info, "attached") &&
                        JsonString(info, "url") == "about:blank")
                        return AttachSparePage(JsonString(info, "targetId"));
            const HRESULT sent = connection_->Call("Target.createTarget", {{"url", "about:blank"}},
                                                   "", [this](HRESULT error, const Json& r) {
                                                       if (FAILED(error)) return OnSparePage(error);
                                                       AttachSparePage(JsonString(r, "targetId"));
                                                   });
            if (FAILED(sent)) OnSparePage(sent);
        });
    if (FAILED(hr)) OnSparePage(hr);
}

void BrowserProcess::AttachSparePage(const std::string& targetId) {
    spareTarget_ = targetId;
    const Json attach = {{"targetId", spareTarget_}, {"flatten", true}};
    const HRESULT sent = connection_->Call("Target.attachToTarget", attach, "",
                                           [this](HRESULT error, const Json& r) {
                                               spareSession_ = JsonString(r, "sessionId");
                                               OnSparePage(error);
                                           });
    if (FAILED(sent)) OnSparePage(sent);
}

void BrowserProcess::OnSparePage(HRESULT error) {
    spareError_ = error;
    spare_ = Spare::kReady;
    if (!spareTaker_) return;
    spare_ = Spare::kTaken;
    SparePage take = std::move(spareTaker_);
    take(spareError_, spareTarget_, spareSession_);
}

bool BrowserProcess::TakeSparePage(SparePage take) {
    if (spare_ == Spare::kTaken) return false;
    if (spare_ == Spare::kPreparing) {
        spareTaker_ = std::move(take);
        return true;
    }
    spare_ = Spare::kTaken;
    take(spareError_, spareTarget_, spareSession_);
    return true;
}

void BrowserProcess::RecordProcessId() {
    wchar_t dir[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"PMH_PID_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || processId_ == 0) return;
    pidFile_ = AccessiblePath(dir) + L"\\browser-" + std::to_wstring(processId_) + L".pid";
    ScopedKernelHandle file(CreateFileW(pidFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const std::string text = std::to_string(processId_) + "\n";
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

BrowserProcess::~BrowserProcess() {
    {
        std::lock_guard<std::mutex> lock(registryLock);
        auto it = Registry().find(key_);
        if (it != Registry().end() && it->second.expired()) Registry().erase(it);
    }
    if (connection_) {
        if (!connection_->IsGone() && SUCCEEDED(connection_->Call("Browser.close", nullptr, "")))
            connection_->WaitForEnd(kCloseTimeoutMs);
        connection_.reset();
    }
    bool gone = true;
    if (launchPid_ != 0) {
        const DWORD start = GetTickCount();
        while (UnixProcessIs(launchPid_, launchStart_) && GetTickCount() - start < kCloseTimeoutMs)
            Sleep(20);
        // A browser that did not close when asked is ended, never left running.
        if (UnixProcessIs(launchPid_, launchStart_)) KillUnixProcess(launchPid_);
        gone = !UnixProcessIs(launchPid_, launchStart_);
    } else if (process_) {
        gone = WaitForSingleObject(process_.get(), kCloseTimeoutMs) == WAIT_OBJECT_0;
    }
    if (gone && !pidFile_.empty()) DeleteFileW(pidFile_.c_str());
}

}  // namespace pmb
