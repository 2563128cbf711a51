// The browser process behind one user data folder: started on first use, shared by every
// environment of this process on that folder (on any thread), and told to end when the last one
// lets go. A lock file in the folder keeps other processes' browsers off it.
//
// The browser speaks the protocol only over its pipe and listens on no port. It ends when the
// pipe closes, so it never outlives this process however this process ends; on Windows a job
// object that kills its members when this process ends sees to it as well.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScopedWin.h"
#include "platform/browser/Connection.h"

namespace pmb {

class BrowserProcess {
public:
    // Starts or joins the browser for the folder. E_ACCESSDENIED when another process holds the
    // folder, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the executable does not exist,
    // HRESULT_FROM_WIN32(ERROR_PROCESS_ABORTED) when the program ends without answering.
    static HRESULT Acquire(const std::wstring& executable, const std::wstring& folder,
                           std::shared_ptr<BrowserProcess>* browser);
    // Returns at once: the browser is asked to close, its pipe is closed, and a thread of its
    // own waits for it to end (killing it if it does not) before the folder is free again.
    ~BrowserProcess();
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    Connection& connection() { return *connection_; }
    DWORD processId() const { return processId_; }
    const std::wstring& version() const { return version_; }
    // The page the browser prepares while it starts, attached with a flattened session, for the
    // first view of the starting thread to take: `take` runs (now or when it is ready) with its
    // target and session. False when it was taken already or on another thread.
    using SparePage = std::function<void(HRESULT, const std::string&, const std::string&)>;
    bool TakeSparePage(SparePage take);

private:
    BrowserProcess() = default;
    HRESULT Start(const std::wstring& executable, const std::wstring& folder);
    HRESULT Launch(const std::wstring& executable, const std::wstring& folder,
                   std::unique_ptr<BrowserPipe>* pipe);
    HRESULT LearnIdentity();
    // Reads the id the launching shell wrote and when that process started.
    void LearnLaunchPid();
    void KillUnanswering();
    void RecordProcessId();
    void PrepareSparePage();
    void AttachSparePage(const std::string& targetId);
    void OnSparePage(HRESULT error);

    std::wstring key_;
    DWORD starter_ = 0;  // the thread that started the browser; the spare page is its own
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

// The command that starts a native browser under Wine (args[0] is its path) with the protocol
// pipe on the socket given as its standard input and output, writing the launching shell's
// process id into pidFile (a Unix path). Pass creation flags 0 to StartProgram with it.
std::wstring UnixPipeCommand(const std::vector<std::wstring>& args, const std::wstring& pidFile);

// Path helpers shared with the view: Unix paths as Wine shows them and back.
std::wstring UnixPathOf(const std::wstring& windowsPath);
std::wstring WindowsPathOfUnix(const std::wstring& unixPath);
bool RunningUnderWine();

}  // namespace pmb
