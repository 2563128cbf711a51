// A bare client of the browser layer for the benchmarks: an environment of its own and plain
// pages, through the layer's public interface only, with waits that pump the layer's messages
// until a condition holds.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <string>

#include "platform/browser/BrowserLayer.h"

namespace bench {

// Pumps the layer's messages (and painting) until done() or the deadline; returns done().
bool PumpLayerUntil(const std::function<bool()>& done, DWORD deadlineMs = 60000);

// An environment on a fresh user data folder under the temporary folder, waited for; null on
// failure.
Microsoft::WRL::ComPtr<pmb::Environment> StartBareEnvironment();

// A top-level window with a controller filling it.
class BarePage {
public:
    explicit BarePage(pmb::Environment* environment);
    ~BarePage();
    BarePage(const BarePage&) = delete;
    BarePage& operator=(const BarePage&) = delete;
    bool ok() const { return view_ != nullptr; }
    pmb::View* view() { return view_.Get(); }
    // The page's window, which takes keys and paints the page's frames.
    HWND window() const;
    // Navigates and waits for the navigation's successful completion.
    bool NavigateAndWait(const std::wstring& uri);
    // Runs a script and waits for its completion; the result as JSON text.
    HRESULT Run(const std::wstring& script, std::wstring* json, DWORD deadlineMs = 60000);

private:
    HWND parent_ = nullptr;
    Microsoft::WRL::ComPtr<pmb::Controller> controller_;
    Microsoft::WRL::ComPtr<pmb::View> view_;
};

}  // namespace bench
