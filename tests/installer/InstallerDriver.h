// Runs the real installer in the test's Wine prefix and drives it as a user would: message
// boxes of other processes are read and answered, the wizard's pages are read and its buttons
// pressed with messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ForeignBox {
    std::wstring text;
    std::wstring caption;
    std::set<int> buttons;  // ids of the box's buttons
    int defaultButton = 0;  // the id of the box's default button
    int pressed = 0;
    DWORD process = 0;
};

// Answers message boxes (dialog class with the static text 0xFFFF) of every other process.
class ForeignBoxWatcher {
public:
    using Answerer = std::function<int(const ForeignBox&)>;
    // Without an answerer: OK when there is one, else the first button.
    explicit ForeignBoxWatcher(Answerer answerer = {});
    ~ForeignBoxWatcher();
    std::vector<ForeignBox> Seen() const;
    std::vector<std::wstring> Texts() const;
    bool WaitFor(size_t count, DWORD timeoutMs = 20000) const;

private:
    void Run();
    std::atomic<bool> stop_{false};
    Answerer answerer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ForeignBox> seen_;
    std::set<HWND> answered_;
    std::thread thread_;
};

// One run of a program with its standard output collected.
class ChildRun {
public:
    ~ChildRun();
    bool Start(const std::wstring& program, const std::wstring& arguments,
               const std::wstring& directory = L"");
    // Waits for the end; false on timeout (the program is then ended).
    bool Wait(DWORD timeoutMs = 60000);
    int ExitCode() const { return exitCode_; }
    DWORD ProcessId() const { return processId_; }
    std::string Output() const;
    // Trace lines of the installer: those beginning with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;

private:
    HANDLE process_ = nullptr;
    HANDLE read_ = nullptr;
    DWORD processId_ = 0;
    int exitCode_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string output_;
};

// The wizard of the installer process pid: its top-level window without a box's text.
HWND FindWizard(DWORD pid, DWORD timeoutMs);
HWND CurrentPage(HWND wizard);
std::wstring WindowString(HWND window);
std::wstring ItemString(HWND dialog, int id);
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);
// The wizard's Finish button is shown and enabled.
bool FinishEnabled(HWND wizard);
// The names of the wizard's shown and enabled buttons: "back", "next", "finish", "cancel".
std::set<std::wstring> EnabledWizardButtons(HWND wizard);
void PressWizardButton(HWND wizard, int button);  // PSBTN_NEXT, PSBTN_FINISH, PSBTN_CANCEL

// Converts UTF-8 (as the installer traces) to UTF-16 and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
