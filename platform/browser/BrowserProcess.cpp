#include <winsock2.h>

#include "platform/browser/BrowserProcess.h"

#include <shlobj.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/Barrier.h"
#include "platform/browser/BrowserLayer.h"
#include "platform/browser/ProgramStart.h"

namespace pmb {

namespace {

constexpr wchar_t kLockFileName[] = L"\\PmbBrowser.lock";
constexpr wchar_t kLaunchPidFileName[] = L"\\PmbBrowser.pid";
constexpr DWORD kStartTimeoutMs = 30000;
// How long an ending browser is given before it is killed.
constexpr DWORD kCloseTimeoutMs = 20000;

// Held only for a look-up or an entry, never across a wait: a thread that ends (holding the
// loader lock) may release a browser and take it.
std::mutex registryLock;
std::map<std::wstring, std::weak_ptr<BrowserProcess>>& Registry() {
    static std::map<std::wstring, std::weak_ptr<BrowserProcess>> registry;
    return registry;
}
// Folders whose browser is still ending: the event is set once it is gone and the folder free.
std::map<std::wstring, std::shared_ptr<ScopedKernelHandle>>& Ending() {
    static std::map<std::wstring, std::shared_ptr<ScopedKernelHandle>> ending;
    return ending;
}
// One start at a time on a folder: two threads asking for one folder get one browser, while
// starts on other folders go on.
std::map<std::wstring, std::shared_ptr<std::mutex>>& Starting() {
    static std::map<std::wstring, std::shared_ptr<std::mutex>> starting;
    return starting;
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

// Under Wine the browser is a Unix program: a shell writes its own process id (which exec hands
// on to the browser) into pidFile, silences the browser's diagnostics, and moves the protocol
// socket Wine gives it as standard input and output to descriptors 3 and 4, where the browser's
// --remote-debugging-pipe looks. Wine keeps its sockets non-blocking, and the browser takes a
// read that would block for the end of the pipe, so a few lines of perl (always there on
// Debian) make the socket blocking before the browser is exec'd.
}  // namespace

std::wstring UnixPipeCommand(const std::vector<std::wstring>& args, const std::wstring& pidFile) {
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
    static const wchar_t kBlocking[] =
        L"open(my $h, q(+<&=), 3) or exit 126; "
        L"fcntl($h, F_SETFL, fcntl($h, F_GETFL, 0) & ~O_NONBLOCK) or exit 126; "
        L"fcntl($h, F_SETFD, 0); exec {$ARGV[0]} @ARGV; exit 127";
    std::wstring line = L"/bin/sh -c \"echo $$ > " + quote(pidFile) +
                        L"; exec /usr/bin/perl -MFcntl -e " + quote(kBlocking);
    for (const std::wstring& arg : args) line += L" " + quote(arg);
    return line + L" 3<&0 4>&1 </dev/null >/dev/null 2>&1\"";
}

namespace {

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
    std::shared_ptr<std::mutex> folderStart;
    {
        std::lock_guard<std::mutex> lock(registryLock);
        auto& made = Starting()[key];
        if (!made) made = std::make_shared<std::mutex>();
        folderStart = made;
    }
    std::lock_guard<std::mutex> starting(*folderStart);
    std::shared_ptr<ScopedKernelHandle> ending;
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
        auto it = Ending().find(key);
        if (it != Ending().end()) ending = it->second;
    }
    // The folder's last browser is still ending (a new one would find the folder in use and
    // hand itself over to the old one): its end is waited for, and it ends soon, its pipe closed.
    if (ending) WaitForSingleObject(ending->get(), kCloseTimeoutMs + 10000);
    std::shared_ptr<BrowserProcess> started(new BrowserProcess());
    started->key_ = key;
    started->starter_ = GetCurrentThreadId();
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
    std::unique_ptr<BrowserPipe> pipe;
    HRESULT hr = Launch(executable, folder, &pipe);
    if (FAILED(hr)) return hr;
    connection_ = Connection::Open(std::move(pipe));
    if (!connection_) {
        KillUnanswering();
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    }
    hr = LearnIdentity();
    if (FAILED(hr)) {
        // A program that started but does not answer must not stay behind.
        KillUnanswering();
        connection_.reset();
        return hr;
    }
    RecordProcessId();
    return S_OK;
}

HRESULT BrowserProcess::Launch(const std::wstring& executable, const std::wstring& folder,
                               std::unique_ptr<BrowserPipe>* pipe) {
    std::vector<std::wstring> args = {executable,
                                      L"--headless",
                                      L"--no-sandbox",
                                      L"--disable-gpu",
                                      L"--no-first-run",
                                      L"--disable-background-networking",
                                      L"--disable-component-update",
                                      L"--disable-sync",
                                      L"--remote-debugging-pipe",
                                      L"--user-data-dir=" + UnixPathOf(folder)};
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    ScopedKernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                       0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    DWORD error = 0;
    bool started = false;
    if (executable[0] == L'/' && RunningUnderWine()) {
        // Wine hands a Unix program a Windows handle as a descriptor only for its standard
        // input and output, and only when a Unix descriptor lies behind it, which a Windows
        // pipe does not have and a socket does.
        HANDLE ours = nullptr, theirs = nullptr;
        if (!ConnectedSocketPair(&ours, &theirs))
            return HRESULT_FROM_WIN32(ERROR_PIPE_NOT_CONNECTED);
        pipe->reset(new BrowserPipe(ours, ours, true));
        launchPidFile_ = folder + kLaunchPidFileName;
        DeleteFileW(launchPidFile_.c_str());
        args.push_back(L"about:blank");
        startup.hStdInput = startup.hStdOutput = theirs;
        started = StartProgram(UnixPipeCommand(args, UnixPathOf(launchPidFile_)), false, startup,
                               &process_, &error, 0);
        closesocket(reinterpret_cast<SOCKET>(theirs));
    } else {
        // The browser inherits its two pipe ends and nothing else of ours, so no other child
        // keeps them open, and it runs in the job that ends it with this process.
        HANDLE commandsRead = nullptr, commandsWrite = nullptr;
        HANDLE repliesRead = nullptr, repliesWrite = nullptr;
        if (!CreatePipe(&commandsRead, &commandsWrite, &inherit, 0))
            return HRESULT_FROM_WIN32(GetLastError());
        if (!CreatePipe(&repliesRead, &repliesWrite, &inherit, 0)) {
            error = GetLastError();
            CloseHandle(commandsRead);
            CloseHandle(commandsWrite);
            return HRESULT_FROM_WIN32(error);
        }
        SetHandleInformation(commandsWrite, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(repliesRead, HANDLE_FLAG_INHERIT, 0);
        pipe->reset(new BrowserPipe(repliesRead, commandsWrite, false));
        ScopedKernelHandle childRead(commandsRead), childWrite(repliesWrite);
        args.push_back(L"--remote-debugging-io-pipes=" +
                       std::to_wstring(reinterpret_cast<uintptr_t>(commandsRead)) + L"," +
                       std::to_wstring(reinterpret_cast<uintptr_t>(repliesWrite)));
        args.push_back(L"about:blank");
        std::wstring command;
        for (const std::wstring& arg : args)
            command += (command.empty() ? L"" : L" ") + QuoteArgument(arg);
        started = StartProgramInJob(command, {commandsRead, repliesWrite, nul.get()}, startup,
                                    &process_, &error);
    }
    if (!started) {
        pipe->reset();
        return error == ERROR_PATH_NOT_FOUND ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                             : HRESULT_FROM_WIN32(error);
    }
    processId_ = process_ ? GetProcessId(process_.get()) : 0;
    return S_OK;
}

HRESULT BrowserProcess::LearnIdentity() {
    // Both questions go out together and are waited for once; their answers also tell that the
    // program is a browser that speaks the protocol on its pipe.
    // The count outlives this frame: a reply after the time-out still finds it.
    auto answered = std::make_shared<int>(0);
    auto failed = std::make_shared<HRESULT>(S_OK);
    HRESULT hr = connection_->Call(
        "Browser.getVersion", nullptr, "", [this, answered, failed](HRESULT hr, const Json& r) {
            ++*answered;
            if (FAILED(hr)) *failed = hr;
            if (FAILED(hr)) return;
            const std::string product = JsonString(r, "product");
            const size_t slash = product.find('/');
            version_ = FromUtf8(slash == std::string::npos ? product : product.substr(slash + 1));
        });
    // Under Wine the process id that CreateProcess reports is not the Unix one.
    if (SUCCEEDED(hr))
        hr = connection_->Call("SystemInfo.getProcessInfo", nullptr, "",
                               [this, answered](HRESULT hr, const Json& r) {
                                   ++*answered;
                                   const Json& list = JsonMember(r, "processInfo");
                                   if (FAILED(hr) || !list.is_array()) return;
                                   for (const Json& entry : list)
                                       if (JsonString(entry, "type") == "browser")
                                           processId_ = static_cast<DWORD>(JsonInt(entry, "id"));
                               });
    if (FAILED(hr)) return HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED);
    // The first page's renderer starts while the browser tells who it is.
    PrepareSparePage();
    if (!launchPidFile_.empty()) LearnLaunchPid();
    const bool done = connection_->WaitUntil(
        [&] { return *answered == 2 || connection_->IsGone(); }, kStartTimeoutMs);
    if (*answered < 2 && connection_->IsGone()) return HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED);
    if (!done) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (*failed == kBrowserGone) return HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED);
    if (FAILED(*failed)) return *failed;
    if (launchPid_ == 0 && !launchPidFile_.empty()) LearnLaunchPid();
    if (processId_ == 0) processId_ = launchPid_;
    return S_OK;
}

void BrowserProcess::LearnLaunchPid() {
    // The shell writes the file before it runs anything else; a program that answered has
    // written it long since.
    launchPid_ = static_cast<DWORD>(_wtoi(ReadSmallFile(launchPidFile_).c_str()));
    launchStart_ = launchPid_ != 0 ? UnixProcessStartTime(launchPid_) : 0;
}

void BrowserProcess::KillUnanswering() {
    if (!launchPidFile_.empty() && launchPid_ == 0) LearnLaunchPid();
    if (launchPid_ != 0) {
        if (UnixProcessIs(launchPid_, launchStart_)) KillUnixProcess(launchPid_);
    } else if (process_) {
        TerminateProcess(process_.get(), 1);
    }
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
    // The spare page's replies come to the starting thread: only a view there may take it.
    if (GetCurrentThreadId() != starter_ || spare_ == Spare::kTaken) return false;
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

namespace {

// What it takes to see an ending browser go, on a thread of its own.
struct EndingBrowser {
    std::wstring key;
    DWORD launchPid = 0;
    unsigned long long launchStart = 0;
    ScopedKernelHandle process;
    ScopedKernelHandle lock;
    std::wstring pidFile;
    std::shared_ptr<ScopedKernelHandle> done;

    void WaitForEnd() {
        bool gone = true;
        if (launchPid != 0) {
            // No handle tells when a Unix program ends: its id does, looked at now and then.
            const DWORD start = GetTickCount();
            while (UnixProcessIs(launchPid, launchStart) &&
                   GetTickCount() - start < kCloseTimeoutMs)
                Sleep(25);
            // A browser that did not end when its pipe closed is ended, never left running.
            if (UnixProcessIs(launchPid, launchStart)) KillUnixProcess(launchPid);
            gone = !UnixProcessIs(launchPid, launchStart);
        } else if (process) {
            if (WaitForSingleObject(process.get(), kCloseTimeoutMs) != WAIT_OBJECT_0)
                TerminateProcess(process.get(), 1);
            gone = WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0;
        }
        if (gone && !pidFile.empty()) DeleteFileW(pidFile.c_str());
        lock.reset();
        {
            std::lock_guard<std::mutex> guard(registryLock);
            auto it = Ending().find(key);
            if (it != Ending().end() && it->second == done) Ending().erase(it);
        }
        SetEvent(done->get());
    }

    static DWORD WINAPI Main(void* self) {
        std::unique_ptr<EndingBrowser> ending(static_cast<EndingBrowser*>(self));
        barrier::Run("browser end waiter", [&] { ending->WaitForEnd(); });
        return 0;
    }
};

}  // namespace

BrowserProcess::~BrowserProcess() {
    // Nothing here waits: this may run in a window's WM_DESTROY, or as a thread ends while it
    // holds the loader lock.
    if (connection_) {
        if (!connection_->IsGone()) connection_->Call("Browser.close", nullptr, "");
        connection_.reset();
    }
    auto ending = std::make_unique<EndingBrowser>();
    ending->key = key_;
    ending->launchPid = launchPid_;
    ending->launchStart = launchStart_;
    ending->process = std::move(process_);
    ending->lock = std::move(lock_);
    ending->pidFile = pidFile_;
    ending->done =
        std::make_shared<ScopedKernelHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    {
        std::lock_guard<std::mutex> lock(registryLock);
        auto it = Registry().find(key_);
        if (it != Registry().end() && it->second.expired()) Registry().erase(it);
        if (ending->lock && *ending->done) Ending()[key_] = ending->done;
    }
    HANDLE waiter = CreateThread(nullptr, 0, EndingBrowser::Main, ending.get(), 0, nullptr);
    if (waiter != nullptr) {
        ending.release();
        CloseHandle(waiter);
        return;
    }
    // No thread to wait with: the browser is ended now rather than left to chance.
    if (ending->launchPid != 0 && UnixProcessIs(ending->launchPid, ending->launchStart))
        KillUnixProcess(ending->launchPid, 0);
    else if (ending->process)
        TerminateProcess(ending->process.get(), 1);
    std::lock_guard<std::mutex> lock(registryLock);
    Ending().erase(key_);
    if (*ending->done) SetEvent(ending->done->get());
}

}  // namespace pmb
