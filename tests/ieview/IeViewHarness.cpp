/*
 * Builds the fixture for IE-engine view tests. A program-wide TestHost supplies the services and
 * callbacks the editor's process state takes once. Recording windows log WM_COMMAND ids,
 * file-group drops and dropped-file lists into a SentLog reached through GWLP_USERDATA. IeEditor
 * nests an editor recording window in a top-level host window and creates the view area inside it.
 * Load navigates, then dispatches the thread's messages through PumpUntil until the view is idle
 * and, where work is expected, record_.documentReady is true. LoadHtml first writes its bytes into
 * a scratch folder for each process.
 */
#include "IeViewHarness.h"

#include "engine/DocHostUIHandler.h"
#include "engine/DropTarget.h"
#include "host/EditorTable.h"
#include "process/ProcessState.h"
#include "window/EditorWindowOps.h"

namespace ieview_test {

namespace {

constexpr wchar_t kRecordingClass[] = L"PmIeViewTestWindow";

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data stays null until the constructor's SetWindowLongPtrW, but messages sent during
    // CreateWindowExW arrive before that, hence the null checks.
    auto* log = reinterpret_cast<SentLog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (log != nullptr && message == WM_COMMAND) log->commands.push_back(wParam);
    if (log != nullptr && message == kMsgHostFileGroupDropped) ++log->fileGroupDrops;
    if (log != nullptr && message == kMsgHostDroppedFiles) {
        std::vector<std::wstring> list;
        const wchar_t* at = reinterpret_cast<const wchar_t*>(lParam);
        // The leading empty string, then paths up to the empty string that ends the list.
        list.emplace_back(at);
        at += list.back().size() + 1;
        while (*at != L'\0') {
            list.emplace_back(at);
            at += list.back().size() + 1;
        }
        log->fileLists.push_back(std::move(list));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring ScratchFolder() {
    // Made once per process. The process id in the name keeps parallel test processes apart, and a
    // failed CreateDirectoryW on an existing folder is ignored.
    static std::wstring folder;
    if (folder.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"ieview-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        // Sleeps up to 20 ms until input arrives instead of spinning, then dispatches all queued
        // messages. The timeout is checked only before each wait, so it can be overrun by one wait
        // plus one dispatch round.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    // The extra second keeps PumpUntil's own timeout from ending the loop before ms has passed.
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

std::wstring WriteDocument(const wchar_t* name, const std::string& utf8) {
    std::wstring path = ScratchFolder() + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // An empty path marks failure; LoadHtml checks for it.
    if (file == INVALID_HANDLE_VALUE) return L"";
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

TestHost& Host() {
    // Built once and never deleted, so the services copied into the process state stay valid for
    // the whole program.
    static TestHost* host = [] {
        auto* made = new TestHost;
        Process().services = made->Services();
        Process().engineCallbacks = &EditorFunctionTables().engineCallbacks;
        Process().windows7 = 1;
        return made;
    }();
    return *host;
}

RecordingWindow::RecordingWindow(HWND parent, const RECT& rect) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kRecordingClass;
    RegisterClassExW(&wc);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN
                               : WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    window_ = CreateWindowExW(0, kRecordingClass, L"ieview", style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The window keeps the address of log_, so the object must not move while the window lives;
    // IeEditor holds each one through a unique_ptr.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log_));
}

RecordingWindow::~RecordingWindow() {
    // DestroyWindow also destroys child windows.
    if (window_ != nullptr) DestroyWindow(window_);
}

IeEditor::IeEditor(bool bodyOnly) {
    ieview_test::Host();  // the host's services in place before the view logs anything
    host_ = std::make_unique<RecordingWindow>(nullptr, RECT{40, 40, 720, 560});
    RECT client{};
    GetClientRect(host_->Handle(), &client);
    // The editor child fills the host's client area.
    editor_ = std::make_unique<RecordingWindow>(host_->Handle(), client);
    record_.window = editor_->Handle();
    record_.bodyOnly = bodyOnly;
    record_.currentField = kFieldBody;
    SetForegroundWindow(host_->Handle());
    record_.area = CreateIeViewArea(&record_.areaEvents, editor_->Handle(), client,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0);
    // Ready() reports whether a view was obtained here.
    view_ = IeViewOf(record_.area.get());
}

IeEditor::~IeEditor() {
    if (record_.window != nullptr) {
        // Kills each timer id from kTimerToolbarRefresh through kTimerEngineShiftTab on the editor
        // window.
        for (UINT_PTR timer = kTimerToolbarRefresh; timer <= kTimerEngineShiftTab; ++timer)
            KillTimer(record_.window, timer);
    }
    view_ = nullptr;
    // The view area is torn down while its window still exists; then the child window goes before
    // its parent.
    record_.area.reset();
    editor_.reset();
    host_.reset();
}

bool IeEditor::Load(const std::wstring& url) {
    if (view_ == nullptr) return false;
    record_.documentReady = false;
    // The about: prefix is compared over its 6 characters, ignoring case.
    const bool about = _wcsnicmp(url.c_str(), L"about:", 6) == 0;
    // "about:blank" with no pending HTML waits only until the view is idle. A file path, or an
    // about: page with pendingHtml, also waits for documentReady.
    const bool expectWork = !about || record_.pendingHtml.has_value();
    if (FAILED(view_->Navigate(url.c_str()))) return false;
    if (!PumpUntil([&] { return !view_->IsBusy(); })) return false;
    if (expectWork && !PumpUntil([&] { return record_.documentReady; })) return false;
    return view_->GetDocument() != nullptr;
}

bool IeEditor::LoadHtml(const std::string& html, const wchar_t* name) {
    std::wstring path = WriteDocument(name, html);
    return !path.empty() && Load(path);
}

std::wstring IeEditor::BodyHtml() {
    std::wstring html;
    if (Document() == nullptr || FAILED(Document()->GetBodyInnerHtml(&html))) return L"<none>";
    return html;
}

}  // namespace ieview_test
