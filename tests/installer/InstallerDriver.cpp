/*
 * Drives another program's windows from a test. ChildRun starts a process and collects its
 * standard output on a reader thread. ForeignBoxWatcher polls on its own thread for message boxes
 * of other processes, records them and clicks an answer. The free functions find the installer's
 * property-sheet wizard, read its page and buttons, and press them with posted messages. Every
 * window read goes through SendBounded, so a hung target gives empty text or a null page instead
 * of blocking the test; each class guards its shared data with its own mutex and ends its thread
 * in its destructor.
 */
#include "InstallerDriver.h"
#include "../support/OutputLines.h"

#include <commctrl.h>
#include <prsht.h>

#include <chrono>

namespace {

// Control id of a message box's text. A dialog that has this item counts as a box; one without it
// is a wizard candidate.
constexpr int kBoxTextId = 0xFFFF;
// The wizard's Back, Next and Finish buttons (comctl32).
constexpr int kBackButtonId = 0x3023;
constexpr int kNextButtonId = 0x3024;
constexpr int kFinishButtonId = 0x3025;

// Gives up after 2 s on a hung window. A timeout or failure returns 0, the same as a genuine zero
// answer, so callers read 0 as empty text or no page.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t buffer[64];
    return GetClassNameW(window, buffer, 64) > 0 && lstrcmpW(buffer, name) == 0;
}

// Filter and result of one EnumWindows pass. boxes true keeps the dialogs holding the box text
// item, and false keeps those without it.
struct Collect {
    DWORD pid;  // 0: any process but this one
    bool boxes;
    std::vector<HWND> found;
};

// Returning TRUE on every window lets the enumeration visit all top-level windows, so found can
// hold several matches.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    Collect* c = reinterpret_cast<Collect*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    bool processMatches = c->pid ? process == c->pid : process != GetCurrentProcessId();
    if (processMatches && IsWindowVisible(window) && HasClass(window, L"#32770") &&
        (GetDlgItem(window, kBoxTextId) != nullptr) == c->boxes) {
        c->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

// The first call sizes the result and the second fills it. An empty input gives n of 0 and an
// empty string.
std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(const std::wstring& wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Allocates one extra character for the terminator WM_GETTEXT writes, then trims to the count it
// reports copied. A null window or a timed-out send gives an empty string.
std::wstring WindowString(HWND window) {
    if (!window) return {};
    LRESULT length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied =
        SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ItemString(HWND dialog, int id) { return WindowString(GetDlgItem(dialog, id)); }

ForeignBoxWatcher::ForeignBoxWatcher(Answerer answerer) : answerer_(std::move(answerer)) {
    thread_ = std::thread([this] { Run(); });
}

// Run checks stop_ once per pass, so this can wait for a pass in progress, including up to 5 s per
// box while it waits for the box's text.
ForeignBoxWatcher::~ForeignBoxWatcher() {
    stop_ = true;
    thread_.join();
}

void ForeignBoxWatcher::Run() {
    while (!stop_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Drops the handles of boxes that are gone, so a new box that gets a reused handle is
            // not skipped as already answered.
            for (auto it = answered_.begin(); it != answered_.end();)
                it = IsWindow(*it) ? std::next(it) : answered_.erase(it);
        }
        Collect c{0, true, {}};
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&c));
        for (HWND box : c.found) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (answered_.count(box)) continue;
            }
            // A box is made whole before it is shown; still, read it only once its text is in.
            ForeignBox seen;
            // Ends early if the box closes. After 5 s the box is handled with whatever text it
            // has, possibly none.
            WaitUntil(
                [&] {
                    return !IsWindow(box) || !(seen.text = ItemString(box, kBoxTextId)).empty();
                },
                5000);
            seen.caption = WindowString(box);
            GetWindowThreadProcessId(box, &seen.process);
            HWND first = nullptr;
            // Walks the direct children in z-order and records each visible button's id and the
            // default push button. first is the earliest visible button, kept for the last
            // fallback.
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (HasClass(child, L"Button") && IsWindowVisible(child)) {
                    seen.buttons.insert(GetDlgCtrlID(child));
                    if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                        seen.defaultButton = GetDlgCtrlID(child);
                    if (!first) first = child;
                }
            }
            // The chosen id falls back to IDOK, then to the first visible button. With none,
            // pressed stays 0 and nothing is clicked.
            int answer = answerer_ ? answerer_(seen) : IDOK;
            HWND button = GetDlgItem(box, answer);
            if (!button) button = GetDlgItem(box, IDOK);
            if (!button) button = first;
            seen.pressed = button ? GetDlgCtrlID(button) : 0;
            // A box that closed meanwhile is not recorded, so WaitFor counts only boxes still open
            // when they were answered.
            if (!IsWindow(box)) continue;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answered_.insert(box);
                seen_.push_back(seen);
            }
            changed_.notify_all();
            // Posted rather than sent, so a box whose thread is busy cannot stall this loop.
            if (button) PostMessageW(button, BM_CLICK, 0, 0);
        }
        Sleep(10);
    }
}

std::vector<ForeignBox> ForeignBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::vector<std::wstring> ForeignBoxWatcher::Texts() const {
    std::vector<std::wstring> texts;
    for (const ForeignBox& box : Seen()) texts.push_back(box.text);
    return texts;
}

// True once at least count boxes have been recorded since construction. The predicate is checked
// before waiting, so a count already reached returns at once.
bool ForeignBoxWatcher::WaitFor(size_t count, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return seen_.size() >= count; });
}

// A child that is still running is ended with code 99 before the reader is joined. The reader only
// stops when every write end of the pipe is closed, which needs the child gone.
ChildRun::~ChildRun() {
    if (process_) {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 99);
        CloseHandle(process_);
    }
    if (reader_.joinable()) reader_.join();
    if (read_) CloseHandle(read_);
}

bool ChildRun::Start(const std::wstring& program, const std::wstring& arguments,
                     const std::wstring& directory) {
    // Creates an inheritable pipe, then makes the read end non-inheritable, so the child gets only
    // the write end.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &sa, 0)) return false;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    // Quotes the program so that a path with spaces, such as the package folder, stays one
    // argument.
    std::wstring line = L"\"" + program + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             directory.empty() ? nullptr : directory.c_str(), &si, &pi);
    // Closes this process's copy of the write end on both paths. Once the child exits, ReadFile
    // reports the end and the reader thread stops.
    CloseHandle(write);
    if (!ok) return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    processId_ = pi.dwProcessId;
    // Appends each chunk under mutex_, so Output may be called while the child still runs.
    reader_ = std::thread([this] {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(read_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(chunk, got);
        }
    });
    return true;
}

bool ChildRun::Wait(DWORD timeoutMs) {
    if (!process_) return false;
    // On timeout the child is ended with code 99 and given 5 s to go. exitCode_ is not updated on
    // this path.
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
        if (reader_.joinable()) reader_.join();
        return false;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    exitCode_ = static_cast<int>(code);
    if (reader_.joinable()) reader_.join();
    return true;
}

std::string ChildRun::Output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::vector<std::string> ChildRun::Lines(const std::string& prefix) const {
    return OutputLines(Output(), prefix);
}

// Tests the condition before the clock, so even a zero timeout tests it at least once. It polls
// every 20 ms, and the unsigned difference stays right across a GetTickCount wrap.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

HWND FindWizard(DWORD pid, DWORD timeoutMs) {
    HWND wizard = nullptr;
    WaitUntil(
        [&] {
            Collect c{pid, false, {}};
            EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&c));
            // Only the property sheet has a current page; a message box caught while it is
            // being made or taken down may lack its text for a moment and must not pass for it.
            wizard = nullptr;
            for (HWND candidate : c.found) {
                if (CurrentPage(candidate)) {
                    wizard = candidate;
                    break;
                }
            }
            return wizard != nullptr;
        },
        timeoutMs);
    return wizard;
}

HWND CurrentPage(HWND wizard) {
    // Null while no page is current, or when the window does not answer within 2 s.
    return reinterpret_cast<HWND>(SendBounded(wizard, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::set<std::wstring> EnabledWizardButtons(HWND wizard) {
    const std::pair<int, const wchar_t*> buttons[] = {{kBackButtonId, L"back"},
                                                      {kNextButtonId, L"next"},
                                                      {kFinishButtonId, L"finish"},
                                                      {IDCANCEL, L"cancel"}};
    std::set<std::wstring> enabled;
    for (const auto& [id, name] : buttons) {
        HWND button = GetDlgItem(wizard, id);
        if (button && IsWindowVisible(button) && IsWindowEnabled(button)) enabled.insert(name);
    }
    return enabled;
}

bool FinishEnabled(HWND wizard) {
    HWND finish = GetDlgItem(wizard, kFinishButtonId);
    return finish && IsWindowVisible(finish) && IsWindowEnabled(finish);
}

// Posted, so it returns before the wizard acts. Callers must wait for the page or buttons to
// change.
void PressWizardButton(HWND wizard, int button) {
    PostMessageW(wizard, PSM_PRESSBUTTON, button, 0);
}
