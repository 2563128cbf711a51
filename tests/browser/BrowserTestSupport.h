// Shared pieces of the browser layer tests: message pumping limited to the layer's range,
// fresh user data folders, and an environment with one controller on a window of its own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/RefCounted.h"

namespace pmbtest {

// Pumps only the layer's message range, as the engine library's waits do, until `done` or the
// time-out; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000);
// A new empty folder under the temporary folder.
std::wstring FreshFolder();
// Writes bytes into a new file of `folder`; returns its path.
std::wstring WriteFile(const std::wstring& folder, const wchar_t* name, const std::string& bytes);

// An environment started on a fresh folder, waited for.
pmb::Ref<pmb::Environment> StartEnvironment(const std::wstring& folder, HRESULT* error = nullptr);

// A top-level window with a controller in it, and helpers that wait for results.
class Page {
public:
    explicit Page(pmb::Environment* environment, RECT bounds = {0, 0, 640, 480});
    ~Page();
    bool ok() const { return controller_ && view_; }
    pmb::Controller* controller() { return controller_.get(); }
    pmb::View* view() { return view_.get(); }
    HWND parent() const { return parent_; }
    HWND window();
    // Navigates and waits for NavigationCompleted; false on failure or time-out.
    bool NavigateAndWait(const std::wstring& uri);
    // Runs a script and waits for its completion.
    HRESULT Run(const std::wstring& script, std::wstring* json = nullptr, DWORD timeoutMs = 20000);
    // Appends the text of every web message of the page to messages (which must outlive the
    // page's use); a message that is not a string adds an empty text.
    void CollectMessages(std::vector<std::wstring>* messages);

private:
    HWND parent_ = nullptr;
    pmb::Ref<pmb::Controller> controller_;
    pmb::Ref<pmb::View> view_;
};

std::wstring FileUrl(const std::wstring& path);

}  // namespace pmbtest
