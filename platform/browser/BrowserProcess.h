// The browser process behind one user data folder: started on first use, shared by every
// environment of this process on that folder, and ended with Browser.close when the last one
// lets go. A lock file in the folder keeps other processes' browsers off it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ScopedWin.h"
#include "platform/browser/Connection.h"

namespace pmb {

class BrowserProcess {
public:
    // Starts or joins the browser for the folder. E_ACCESSDENIED when another process holds the
    // folder, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the executable does not exist.
    static HRESULT Acquire(const std::wstring& executable, const std::wstring& folder,
                           std::shared_ptr<BrowserProcess>* browser);
    ~BrowserProcess();
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    Connection& connection() { return *connection_; }
    DWORD processId() const { return processId_; }
    const std::wstring& version() const { return version_; }
    // The page the browser prepares while it starts, attached with a flattened session, for the
    // first view to take: `take` runs (now or when it is ready) with its target and session.
    // False when it was taken already.
    using SparePage = std::function<void(HRESULT, const std::string&, const std::string&)>;
    bool TakeSparePage(SparePage take);

private:
    BrowserProcess() = default;
    HRESULT Start(const std::wstring& executable, const std::wstring& folder);
    HRESULT WaitForPort(const std::wstring& portFile, unsigned short* port, std::string* path);
    void LearnIdentity();
    // Reads the id the launching shell wrote and when that process started.
    void LearnLaunchPid();
    void RecordProcessId();
    void PrepareSparePage();
    void AttachSparePage(const std::string& targetId);
    void OnSparePage(HRESULT error);

    std::wstring key_;
    ScopedKernelHandle lock_;
    ScopedKernelHandle process_;
    std::unique_ptr<Connection> connection_;
    DWORD processId_ = 0;
    DWORD launchPid_ = 0;  // the Unix process id the launching shell reported
    // When that process started: an id is only ever waited for or killed while it still names
    // the browser, never a later process (or a thread of this one) given the same number.
    unsigned long long launchStart_ = 0;
    std::wstring launchPidFile_;
    std::wstring version_;
    std::wstring pidFile_;
    enum class Spare { kPreparing, kReady, kTaken } spare_ = Spare::kTaken;
    HRESULT spareError_ = S_OK;
    std::string spareTarget_;
    std::string spareSession_;
    SparePage spareTaker_;
};

// Path helpers shared with the view: Unix paths as Wine shows them and back.
std::wstring UnixPathOf(const std::wstring& windowsPath);
std::wstring WindowsPathOfUnix(const std::wstring& unixPath);
bool RunningUnderWine();

}  // namespace pmb
