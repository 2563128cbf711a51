// The controller: the child window of class "Chrome_WidgetWin_0" that shows the page's frames,
// takes the focus and passes keys, characters, IME text and mouse input to the page.
#pragma once

#include <windows.h>

#include <string>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/Events.h"
#include "platform/browser/RefCounted.h"
#include "platform/browser/View.h"

namespace pmb {

// The document's focusable places in Tab order of the document.
inline constexpr char kFocusablePlacesScript[] = R"JS((() => {
  const all = Array.from(document.querySelectorAll(
    'a[href],area[href],button,input:not([type=hidden]),select,textarea,iframe,' +
    '[tabindex]:not([tabindex="-1"]),[contenteditable]:not([contenteditable=false])'))
    .filter(e => !e.disabled && e.getClientRects().length > 0);
  return all;
})())JS";

class ControllerImpl : public RefCounted<Controller> {
public:
    ControllerImpl(std::shared_ptr<BrowserProcess> browser, HWND parent,
                   std::wstring windowClass = L"Chrome_WidgetWin_0");
    // Creates the window and the page; `completed` runs on this thread.
    HRESULT Start(ControllerCompleted completed);

    HRESULT GetView(View** view) override;
    HRESULT GetParentWindow(HWND* parent) override;
    HRESULT GetWindow(HWND* window) override;
    HRESULT PutBounds(RECT bounds) override;
    HRESULT GetBounds(RECT* bounds) override;
    HRESULT PutIsVisible(BOOL visible) override;
    HRESULT GetIsVisible(BOOL* visible) override;
    HRESULT PutZoomFactor(double zoom) override;
    HRESULT GetZoomFactor(double* zoom) override;
    HRESULT MoveFocus(MoveFocusReason reason) override;
    HRESULT GetPendingInput(int* count) override;
    HRESULT Close() override;
    HRESULT AddGotFocus(PlainEventHandler h, EventToken* token) override;
    HRESULT AddLostFocus(PlainEventHandler h, EventToken* token) override;
    HRESULT AddMoveFocusRequested(EventHandler<MoveFocusRequestedArgs> h, EventToken* t) override;
    HRESULT AddAcceleratorKeyPressed(EventHandler<AcceleratorKeyPressedArgs> h,
                                     EventToken* t) override;
    HRESULT RemoveEvent(EventToken token) override;
    HRESULT AddContextMenuRequested(EventHandler<ContextMenuRequestedArgs> h,
                                    EventToken* t) override;

    // Window messages (ControllerWindow.cpp, ControllerInput.cpp).
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnSetFocus();
    void OnKillFocus();
    void OnKeyDown(UINT message, WPARAM key, LPARAM data);
    void OnKeyUp(UINT message, WPARAM key, LPARAM data);
    void OnChar(WPARAM character);
    void OnMouse(UINT message, WPARAM flags, LPARAM position);
    bool OnImeComposition(LPARAM flags);
    void OnDestroy();

private:
    ~ControllerImpl() override;
    HRESULT Usable() const;
    void OnStarted(HRESULT error, const ControllerCompleted& completed);
    bool CreateChildWindow();
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyViewport();
    void OnPageEvent(const std::string& method, const Json& params);
    void OnScreencastFrame(const Json& params);
    void SendKey(const char* type, WPARAM key, LPARAM data, const std::wstring& text);
    // Sends a key, mouse or text input event and counts it pending until the page answers.
    void SendPageInput(const char* method, Json params);
    void OnTab(bool backwards, LPARAM data);
    // Copy, cut and paste keys go through the system clipboard; false for other keys.
    bool OnClipboardKey(WPARAM key);
    int Modifiers() const;

    Ref<ViewImpl> view_;
    HWND parent_;
    std::wstring windowClass_;
    HWND window_ = nullptr;
    RECT bounds_{};
    BOOL visible_ = TRUE;
    double zoom_ = 1.0;
    bool closed_ = false;
    int pendingInput_ = 0;  // input events sent to the page and not answered yet
    int frameSink_ = 0;
    HBITMAP frame_ = nullptr;
    SIZE frameSize_{};
    int64_t nextToken_ = 1;
    HandlerList<PlainEventHandler> gotFocus_;
    HandlerList<PlainEventHandler> lostFocus_;
    HandlerList<EventHandler<MoveFocusRequestedArgs>> moveFocusRequested_;
    HandlerList<EventHandler<AcceleratorKeyPressedArgs>> acceleratorKeyPressed_;
    HandlerList<EventHandler<ContextMenuRequestedArgs>> contextMenuRequested_;
};

// Decodes one encoded frame (PNG or JPEG) into a top-down 32-bit bitmap; null when it cannot.
HBITMAP DecodeFrame(const std::string& encoded, SIZE* size);
std::string Unbase64(const std::string& text);
// The module that holds the layer's code, for its window classes.
HINSTANCE LayerModule();

}  // namespace pmb
