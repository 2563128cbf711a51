/*
 * Hosts a browser page inside a child window of the parent. Start makes the window and starts the
 * view. OnStarted then subscribes to the view session's page events and applies the viewport.
 * Later changes to bounds, visibility or zoom send new device metrics and restart the screencast.
 * Each screencast frame is decoded into the bitmap held in frame_, and the window is invalidated.
 * Close can run more than once and ends all of this. After Close the getters still fill their out
 * values but return kClosedError. Every event list takes its tokens from the one counter
 * nextToken_.
 */
#include "platform/browser/Controller.h"

#include <algorithm>
#include <cmath>

#include "platform/Barrier.h"

namespace pmb {

namespace {

// Keeps a controller closed by its owner apart from a browser that went away (kBrowserGone);
// Usable checks closed_ first.
constexpr HRESULT kClosedError = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace

// Finds the module that holds this function's code, by its address, without adding a reference.
// Windows are registered and made for this copy of the layer; if the lookup fails, the result is
// null.
HINSTANCE LayerModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&LayerModule), &module);
    return module;
}

ControllerImpl::ControllerImpl(std::shared_ptr<BrowserProcess> browser, HWND parent,
                               std::wstring windowClass)
    : view_(new ViewImpl(std::move(browser))),
      parent_(parent),
      windowClass_(std::move(windowClass)) {}

ControllerImpl::~ControllerImpl() {
    Close();
    if (frame_ != nullptr) DeleteObject(frame_);
}

HRESULT ControllerImpl::Usable() const {
    if (closed_) return kClosedError;
    return view_->IsUsable() ? S_OK : kBrowserGone;
}

// If the child window cannot be made, Start fails with that call's last error. The callback holds
// a shared reference, so the controller lives until the view's start completes.
HRESULT ControllerImpl::Start(ControllerCompleted completed) {
    return barrier::RunHr("Controller::Start", [&]() -> HRESULT {
        if (!CreateChildWindow()) return HRESULT_FROM_WIN32(GetLastError());
        Ref<ControllerImpl> self = Ref<ControllerImpl>::Share(this);
        return view_->Start([self, completed](HRESULT error) {
            barrier::Run("controller start", [&] { self->OnStarted(error, completed); });
        });
    });
}

void ControllerImpl::OnStarted(HRESULT error, const ControllerCompleted& completed) {
    // A controller closed while it was starting reports kClosedError, and completed then gets a
    // null controller.
    if (SUCCEEDED(error) && closed_) error = kClosedError;
    if (FAILED(error)) {
        if (completed) completed(error, nullptr);
        return;
    }
    frameSink_ = view_->connection().AddEventSink(
        view_->sessionId(), [this](const std::string& m, const Json& p) {
            // Close removes this sink, so the controller is alive when it runs; a handler of a
            // frame's work may release it, so it is held for the call.
            Ref<ControllerImpl> keep = Ref<ControllerImpl>::Share(this);
            barrier::Run("controller page event", [&] { OnPageEvent(m, p); });
        });
    ApplyViewport();
    if (completed) completed(S_OK, this);
}

void ControllerImpl::ApplyViewport() {
    // Bounds of 800x600 at zoom 1.25 become metrics of 640x480 with deviceScaleFactor 1.25, so the
    // page fills the window's pixels. The minimum of 1 covers empty or inverted bounds, and the
    // screencast limits use the unscaled size.
    const int width = std::max<int>(1, bounds_.right - bounds_.left);
    const int height = std::max<int>(1, bounds_.bottom - bounds_.top);
    view_->Send("Emulation.setDeviceMetricsOverride",
                {{"width", std::max(1, static_cast<int>(std::lround(width / zoom_)))},
                 {"height", std::max(1, static_cast<int>(std::lround(height / zoom_)))},
                 {"deviceScaleFactor", zoom_},
                 {"mobile", false}});
    // The screencast is always stopped first and restarted only when visible. A new size or zoom
    // restarts it with new limits, and a hidden controller gets no frames.
    view_->Send("Page.stopScreencast", nullptr);
    if (visible_)
        view_->Send(
            "Page.startScreencast",
            {{"format", "png"}, {"maxWidth", width}, {"maxHeight", height}, {"everyNthFrame", 1}});
}

void ControllerImpl::OnPageEvent(const std::string& method, const Json& params) {
    if (closed_) return;
    if (method == "Page.screencastFrame") OnScreencastFrame(params);
}

void ControllerImpl::OnScreencastFrame(const Json& params) {
    // Each frame is acknowledged before it is decoded, even one that fails to decode, because the
    // screencast waits for acknowledgements.
    view_->Send("Page.screencastFrameAck", {{"sessionId", JsonInt(params, "sessionId")}});
    SIZE size{};
    HBITMAP bitmap = DecodeFrame(Unbase64(JsonString(params, "data")), &size);
    if (bitmap == nullptr) return;
    // The old bitmap is freed only once a new one has decoded, so a bad frame leaves the last
    // picture shown; the destructor frees the final one.
    if (frame_ != nullptr) DeleteObject(frame_);
    frame_ = bitmap;
    frameSize_ = size;
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

HRESULT ControllerImpl::GetView(View** view) {
    if (view == nullptr) return E_POINTER;
    if (closed_) return kClosedError;
    // The caller gets its own reference to the view and must release it.
    view_->AddRef();
    *view = view_.get();
    return S_OK;
}

HRESULT ControllerImpl::GetParentWindow(HWND* parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = parent_;
    return closed_ ? kClosedError : S_OK;
}

HRESULT ControllerImpl::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return closed_ ? kClosedError : S_OK;
}

HRESULT ControllerImpl::PutBounds(RECT bounds) {
    return barrier::RunHr("Controller::PutBounds", [&]() -> HRESULT {
        if (HRESULT hr = Usable(); FAILED(hr)) return hr;
        bounds_ = bounds;
        MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
        ApplyViewport();
        return S_OK;
    });
}

HRESULT ControllerImpl::GetBounds(RECT* bounds) {
    if (bounds == nullptr) return E_POINTER;
    *bounds = bounds_;
    return closed_ ? kClosedError : S_OK;
}

HRESULT ControllerImpl::PutIsVisible(BOOL visible) {
    return barrier::RunHr("Controller::PutIsVisible", [&]() -> HRESULT {
        if (HRESULT hr = Usable(); FAILED(hr)) return hr;
        const BOOL wasVisible = visible_;
        visible_ = visible ? TRUE : FALSE;
        // SW_SHOWNA shows the window without activating it. The viewport is only sent again when
        // visibility really changes.
        ShowWindow(window_, visible_ ? SW_SHOWNA : SW_HIDE);
        if (wasVisible != visible_) ApplyViewport();
        return S_OK;
    });
}

HRESULT ControllerImpl::GetIsVisible(BOOL* visible) {
    if (visible == nullptr) return E_POINTER;
    *visible = visible_;
    return closed_ ? kClosedError : S_OK;
}

HRESULT ControllerImpl::PutZoomFactor(double zoom) {
    return barrier::RunHr("Controller::PutZoomFactor", [&]() -> HRESULT {
        if (HRESULT hr = Usable(); FAILED(hr)) return hr;
        // The negated test also rejects NaN. Valid values are clamped, so 10 becomes 5.0 and 0.1
        // becomes 0.25.
        if (!(zoom > 0.0)) return E_INVALIDARG;
        zoom_ = std::clamp(zoom, 0.25, 5.0);
        ApplyViewport();
        return S_OK;
    });
}

HRESULT ControllerImpl::GetZoomFactor(double* zoom) {
    if (zoom == nullptr) return E_POINTER;
    *zoom = zoom_;
    return closed_ ? kClosedError : S_OK;
}

HRESULT ControllerImpl::MoveFocus(MoveFocusReason reason) {
    return barrier::RunHr("Controller::MoveFocus", [&]() -> HRESULT {
        if (HRESULT hr = Usable(); FAILED(hr)) return hr;
        SetFocus(window_);
        // A programmatic move only focuses the window. Any other reason runs a script over
        // kFocusablePlacesScript: Next focuses the first place, and every other reason focuses the
        // last.
        if (reason == kMoveFocusProgrammatic) return S_OK;
        // Entering by Tab lands on the first place; by Shift+Tab on the last.
        const std::string pick = reason == kMoveFocusNext ? "all[0]" : "all[all.length - 1]";
        const std::string script = std::string("(() => { const all = ") + kFocusablePlacesScript +
                                   "; const e = " + pick + "; if (e) e.focus(); })()";
        return view_->Send("Runtime.evaluate", {{"expression", script}});
    });
}

HRESULT ControllerImpl::Close() {
    if (closed_) return S_OK;
    // Set first, so a Close re-entered during the steps below returns at once, and page events
    // that still arrive are ignored.
    closed_ = true;
    if (frameSink_ != 0) view_->connection().RemoveEventSink(frameSink_);
    view_->Close();
    if (window_ != nullptr) {
        // The window's user data is cleared before it is destroyed, so messages sent during
        // destruction no longer find this controller there.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
    return S_OK;
}

HRESULT ControllerImpl::AddGotFocus(PlainEventHandler h, EventToken* token) {
    return AddHandler(&gotFocus_, std::move(h), token, &nextToken_);
}

HRESULT ControllerImpl::AddLostFocus(PlainEventHandler h, EventToken* token) {
    return AddHandler(&lostFocus_, std::move(h), token, &nextToken_);
}

HRESULT ControllerImpl::AddMoveFocusRequested(EventHandler<MoveFocusRequestedArgs> h,
                                              EventToken* token) {
    return AddHandler(&moveFocusRequested_, std::move(h), token, &nextToken_);
}

HRESULT ControllerImpl::AddAcceleratorKeyPressed(EventHandler<AcceleratorKeyPressedArgs> h,
                                                 EventToken* token) {
    return AddHandler(&acceleratorKeyPressed_, std::move(h), token, &nextToken_);
}

HRESULT ControllerImpl::AddContextMenuRequested(EventHandler<ContextMenuRequestedArgs> h,
                                                EventToken* token) {
    return AddHandler(&contextMenuRequested_, std::move(h), token, &nextToken_);
}

HRESULT ControllerImpl::RemoveEvent(EventToken token) {
    // The shared counter makes tokens unique across the lists, so the short-circuit stops at the
    // one list holding the token. A token that no list holds gives E_INVALIDARG.
    const bool removed =
        gotFocus_.Remove(token) || lostFocus_.Remove(token) || moveFocusRequested_.Remove(token) ||
        acceleratorKeyPressed_.Remove(token) || contextMenuRequested_.Remove(token);
    return removed ? S_OK : E_INVALIDARG;
}

}  // namespace pmb
