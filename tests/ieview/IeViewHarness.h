// The IE-engine view in a test: a recording host window, an editor window with its record, and
// the view inside it over the real browser.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EditorBrowser.h"
#include "platform/htmlview/HtmlView.h"
#include "testhost/TestHost.h"
#include "window/EditorWindow.h"

namespace ieview_test {

// Dispatches every message of the thread until done() or timeoutMs; true when done() held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000);
void PumpFor(DWORD ms);

// A new file (UTF-8 bytes) in the program's scratch folder; returns its path.
std::wstring WriteDocument(const wchar_t* name, const std::string& utf8);

// What a test window was sent: WM_COMMAND ids, dropped-file lists (each list split into its
// strings, the leading empty one included) and file-group drops.
struct SentLog {
    std::vector<WPARAM> commands;
    std::vector<std::vector<std::wstring>> fileLists;
    int fileGroupDrops = 0;
};

// A window that records what it is sent.
class RecordingWindow {
public:
    RecordingWindow(HWND parent, const RECT& rect);
    ~RecordingWindow();
    HWND Handle() const { return window_; }
    SentLog& Log() { return log_; }

private:
    HWND window_ = nullptr;
    SentLog log_;
};

// An editor: host window, editor window with its record, the view filling it.
class IeEditor {
public:
    explicit IeEditor(bool bodyOnly = false);
    ~IeEditor();
    bool Ready() const { return view_ != nullptr; }
    EditorWindow& Record() { return record_; }
    CEditorBrowser* View() { return view_; }
    RecordingWindow& Host() { return *host_; }
    RecordingWindow& Editor() { return *editor_; }
    pmv::Document* Document() { return view_ ? view_->GetDocument() : nullptr; }
    // Navigates and waits until the view is idle and, for documents other than about: pages
    // (or with pending text), the document-complete work has run.
    bool Load(const std::wstring& url);
    // Writes html as a document file and loads it.
    bool LoadHtml(const std::string& html, const wchar_t* name = L"page.html");
    std::wstring BodyHtml();

private:
    std::unique_ptr<RecordingWindow> host_;
    std::unique_ptr<RecordingWindow> editor_;
    EditorWindow record_;
    CEditorBrowser* view_ = nullptr;
};

// The test host's services as the editor code's copy; the test host stays for the program.
TestHost& Host();

}  // namespace ieview_test
