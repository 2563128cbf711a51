#include "testhost/MessageBoxWatcher.h"

#include <chrono>

namespace {

constexpr int kTextId = 0xFFFF;
constexpr UINT kSendTimeoutMs = 2000;
constexpr int kEmptyReadsBelieved = 20;
constexpr DWORD kPollMs = 5;

// The box runs its own message loop on the thread that showed it; talk to it with a time limit
// so that a stuck box cannot stop the watcher.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result)) {
        return 0;
    }
    return static_cast<LRESULT>(result);
}

std::wstring WindowText(HWND window) {
    if (!window) return {};
    LRESULT length = SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied =
        SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t buffer[64];
    return GetClassNameW(window, buffer, 64) > 0 && lstrcmpW(buffer, name) == 0;
}

HWND FirstButton(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HasClass(child, L"Button") && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        HasClass(window, L"#32770") && GetDlgItem(window, kTextId)) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    }
    return TRUE;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer) : answer_(answer) {
    thread_ = std::thread([this] { Run(); });
}

MessageBoxWatcher::~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
}

void MessageBoxWatcher::Run() {
    while (!stop_) {
        Scan();
        Sleep(kPollMs);
    }
}

void MessageBoxWatcher::Scan() {
    {
        // Forget boxes that are gone, so that a new box reusing a handle is seen. Done before
        // the windows are listed: a box answered earlier that closes after being listed is
        // still known then, never taken for a new box whose text is already gone.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = answered_.begin(); it != answered_.end();) {
            it = IsWindow(*it) ? std::next(it) : answered_.erase(it);
        }
    }
    std::vector<HWND> boxes;
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
        bool known;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            known = answered_.count(box) != 0;
        }
        if (!known) Answer(box);
    }
}

void MessageBoxWatcher::Answer(HWND box) {
    SeenMessageBox seen;
    seen.text = WindowText(GetDlgItem(box, kTextId));
    seen.caption = WindowText(box);
    seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    seen.owner = GetWindow(box, GW_OWNER);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!HasClass(child, L"Static")) continue;
        HICON icon = reinterpret_cast<HICON>(SendWithTimeout(child, STM_GETICON, 0, 0));
        if (icon) {
            seen.icon = icon;
            break;
        }
    }
    HWND button = GetDlgItem(box, answer_);
    if (!button) button = GetDlgItem(box, IDOK);
    if (!button) button = FirstButton(box);
    seen.pressed = button ? GetDlgCtrlID(button) : 0;
    if (!IsWindow(box)) return;  // closed while it was read: what was read may be empty
    // A box's thread slow to answer (a loaded machine) gives an empty text; the box is read
    // again on the next looks before an empty text is believed.
    if (seen.text.empty() && ++emptyReads_[box] < kEmptyReadsBelieved) return;
    emptyReads_.erase(box);
    {
        // Recorded before pressing: the code that showed the box goes on as soon as it closes.
        std::lock_guard<std::mutex> lock(mutex_);
        answered_.insert(box);
        seen_.push_back(seen);
    }
    changed_.notify_all();
    if (button) {
        PostMessageW(button, BM_CLICK, 0, 0);
    } else {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

std::vector<SeenMessageBox> MessageBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::vector<std::wstring> MessageBoxWatcher::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::wstring> texts;
    for (const SeenMessageBox& box : seen_) texts.push_back(box.text);
    return texts;
}

size_t MessageBoxWatcher::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.size();
}

bool MessageBoxWatcher::WaitFor(size_t count, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return seen_.size() >= count; });
}

void MessageBoxWatcher::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
}
