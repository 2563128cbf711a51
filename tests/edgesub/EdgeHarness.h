// Drives PmHtmleEdgeSub.dll the way a client does: loaded by name, bound through EdgeSubEntry,
// with the test host's services block, a parent window and recording engine callbacks.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PmHtmleEdgeSubApi.h"
#include "platform/browser/ProgramStart.h"
#include "testhost/TestHost.h"

namespace edgesub_harness {

// What the library called back, for the instance whose context this is.
struct CallbackLog {
    int gotFocus = 0;
    int navigationCompleted = 0;
    int clicks = 0;
    std::vector<std::wstring> drops;
    std::vector<std::pair<int, int>> keys;  // message, virtual key
    std::vector<int> moveFocus;
    INT_PTR acceleratorAnswer = 0;
};

const PmEngineCallbacks& RecordingCallbacks();

// The library, loaded once per test program.
struct EdgeLibrary {
    HMODULE module = nullptr;
    PmFnEdgeSubEntry entry = nullptr;
    PmFnDeleteEdgeSubData deleteData = nullptr;
    const PmEngineFunctionTable* table = nullptr;
};
EdgeLibrary& Library();

// Points the local application data folders (normal and low integrity) at scratch folders
// for the life of the object, so the library never touches a real profile. The folders live in
// the Wine prefix's registry, which every program of the prefix shares: the outermost object
// holds a prefix-wide lock until it ends, so that no other test or benchmark program sets or
// gives back the folders in the meantime. Took() tells whether the shell now resolves both
// folders to the scratch ones; anything that deletes or creates profiles must check it.
class ScratchAppData {
public:
    ScratchAppData();
    ~ScratchAppData();
    ScratchAppData(const ScratchAppData&) = delete;
    ScratchAppData& operator=(const ScratchAppData&) = delete;
    const std::wstring& Local() const { return local_; }
    const std::wstring& LocalLow() const { return low_; }
    bool Took() const { return took_; }
    // What the shell resolved, for failure messages.
    std::wstring Describe() const;
    // Makes the shell unable to resolve the normal and/or low-integrity folder until the object
    // ends; true when the shell then fails for each one broken.
    bool Unresolvable(bool local, bool low);

private:
    std::wstring local_, low_, oldLocal_, oldLow_;
    HANDLE lock_ = nullptr;
    LSTATUS writeError_ = 0;
    bool took_ = false;
};

// The main of a test program that makes engine-library instances: GoogleTest, the registry
// without its cached HKEY_CURRENT_USER, COM on this thread, and every test on one scratch
// profile. A program that cannot get the profile runs no test (its tests would create and delete
// profiles in the prefix's own folders) and ends with 1.
int RunAllTestsOnScratchProfile(const wchar_t* program);

// The shell's current path of a known folder; empty when it has none.
std::wstring KnownFolder(REFKNOWNFOLDERID id);

// Dispatches every message of the thread until done() or timeoutMs; true when done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
void PumpFor(DWORD ms);

// The Unix path of a Windows path (the browser is a Unix program under Wine).
std::string UnixPathOf(const std::wstring& windowsPath);

// Writes UTF-8 bytes to a file.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Ends a Unix process by its id and waits for it to be gone.
using pmb::KillUnixProcess;

// One engine instance in the test host's window, ready for documents.
class EdgeInstance {
public:
    EdgeInstance();
    ~EdgeInstance();
    bool Ready() const { return handle_ != nullptr && ready_; }
    // Ends the instance now, without pumping afterwards, as a client closing its window does.
    void Destroy();
    PmEdgeHandle Handle() const { return handle_; }
    CallbackLog& Log() { return log_; }
    const PmEngineFunctionTable& T() const { return *Library().table; }

    // Writes html (UTF-8) as name into the instance's folder and navigates there; true once
    // the navigation completed and the document's listeners are in place.
    bool Load(const std::string& html, const wchar_t* name = L"page.html");
    std::wstring PathOf(const wchar_t* name) const { return folder_ + name; }
    const std::wstring& Folder() const { return folder_; }

    // Evaluates an expression in the page over the protocol, as the browser itself would, and
    // returns String(value); "<error>" when it failed.
    std::wstring Eval(const std::wstring& expression);
    // Any protocol method; the reply's result object as JSON text, empty on failure.
    std::wstring Call(const wchar_t* method, const std::string& paramsJson);
    DWORD BrowserProcessId();

private:
    TestHost host_;
    CallbackLog log_;
    PmEdgeHandle handle_ = nullptr;
    bool ready_ = false;
    std::wstring folder_;
};

// The text of a BSTR the engine handed over ("<null>" for none), freed.
std::wstring TakeBstr(BSTR text);
// Keeps the page's only thread busy for ms, without waiting for it.
void BlockPage(EdgeInstance& edge, int ms);

}  // namespace edgesub_harness

namespace edgesub_harness {

// A web server on the loopback that answers every request with a small PNG and counts them.
class LocalImageServer {
public:
    explicit LocalImageServer(std::string body);
    ~LocalImageServer();
    unsigned short Port() const { return port_; }
    int Requests() const { return requests_; }

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    std::string body_;
    uintptr_t listener_ = ~uintptr_t(0);
    unsigned short port_ = 0;
    volatile long requests_ = 0;
    volatile long stop_ = 0;
    HANDLE thread_ = nullptr;
};

}  // namespace edgesub_harness
