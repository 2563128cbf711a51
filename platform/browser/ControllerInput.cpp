// Input of the controller's window: keys are first offered to the application as accelerators,
// then go to the page like a browser's own keys; characters, IME text and the mouse follow.
#include <windows.h>
#include <imm.h>

#include "platform/browser/ClipboardBridge.h"
#include "platform/browser/Controller.h"
#include "platform/browser/LayerWait.h"

namespace pmb {

namespace {

// Arguments of the accelerator event. Handlers read the key through the getters, which give
// E_POINTER for a null out pointer. A handler that calls PutHandled(TRUE) keeps the key from the
// page, because OnKeyDown and OnKeyUp check `handled` after raising the event.
struct AcceleratorRecord : AcceleratorKeyPressedArgs {
    KeyEventKind kind = kKeyDown;
    UINT key = 0;
    INT data = 0;
    BOOL handled = FALSE;
    HRESULT GetKeyEventKind(KeyEventKind* out) override {
        return out ? (*out = kind, S_OK) : E_POINTER;
    }
    HRESULT GetVirtualKey(UINT* out) override { return out ? (*out = key, S_OK) : E_POINTER; }
    HRESULT GetKeyEventLParam(INT* out) override { return out ? (*out = data, S_OK) : E_POINTER; }
    HRESULT PutHandled(BOOL value) override { return handled = value, S_OK; }
};

// Arguments of the move-focus event that OnTab raises when Tab leaves the page at its first or
// last focusable place; `reason` tells the application which way the focus goes.
struct MoveFocusRecord : MoveFocusRequestedArgs {
    MoveFocusReason reason = kMoveFocusNext;
    BOOL handled = FALSE;
    HRESULT GetReason(MoveFocusReason* out) override {
        return out ? (*out = reason, S_OK) : E_POINTER;
    }
    HRESULT PutHandled(BOOL value) override { return handled = value, S_OK; }
};

// The page's names of the keys that have no character.
const char* KeyName(WPARAM key) {
    // Only keys without a character get a name here; for any other key this returns null, and the
    // event then carries no "key" unless SendKey is given text.
    switch (key) {
        case VK_BACK: return "Backspace";
        case VK_TAB: return "Tab";
        case VK_RETURN: return "Enter";
        case VK_SHIFT: return "Shift";
        case VK_CONTROL: return "Control";
        case VK_MENU: return "Alt";
        case VK_ESCAPE: return "Escape";
        case VK_PRIOR: return "PageUp";
        case VK_NEXT: return "PageDown";
        case VK_END: return "End";
        case VK_HOME: return "Home";
        case VK_LEFT: return "ArrowLeft";
        case VK_UP: return "ArrowUp";
        case VK_RIGHT: return "ArrowRight";
        case VK_DOWN: return "ArrowDown";
        case VK_INSERT: return "Insert";
        case VK_DELETE: return "Delete";
        default: return nullptr;
    }
}

// Keys the application sees before the page: combinations with Ctrl or Alt, and keys that type
// no character (function keys, arrows, Delete, ...). Plain typing goes straight to the page.
bool IsAccelerator(WPARAM key) {
    // GetKeyState is negative while the key is held down, so any key pressed with Ctrl or Alt held
    // counts as an accelerator.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return true;
    // MapVirtualKeyW gives 0 for a key with no character, so F5 or an arrow key counts as an
    // accelerator, while 'A' does not.
    return MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) == 0;
}

}  // namespace

// Builds the page's modifier bits from the keys held now: Alt adds 1, Ctrl adds 2 and Shift adds
// 8, so Ctrl+Shift gives 10.
int ControllerImpl::Modifiers() const {
    int modifiers = 0;
    if (GetKeyState(VK_MENU) < 0) modifiers |= 1;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= 2;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= 8;
    return modifiers;
}

void ControllerImpl::SendKey(const char* type, WPARAM key, LPARAM data, const std::wstring& text) {
    // Bit 29 of the key message's lParam is the context code, which is set when Alt is held during
    // the key.
    Json event = {{"type", type},
                  {"modifiers", Modifiers()},
                  {"windowsVirtualKeyCode", static_cast<int>(key)},
                  {"nativeVirtualKeyCode", static_cast<int>(key)},
                  {"isSystemKey", (data & (1 << 29)) != 0}};
    if (const char* name = KeyName(key)) event["key"] = name;
    // Character events replace any name from KeyName with the typed text, so KeyName only matters
    // for rawKeyDown and keyUp.
    if (!text.empty()) {
        event["text"] = ToUtf8(text);
        event["unmodifiedText"] = ToUtf8(text);
        event["key"] = ToUtf8(text);
    }
    // Bit 30 of lParam is set when the key was already down before this message, which marks a
    // held key's repeats.
    if (data & (1 << 30)) event["autoRepeat"] = true;
    SendPageInput("Input.dispatchKeyEvent", std::move(event));
}

void ControllerImpl::SendPageInput(const char* method, Json params) {
    // The page answers once it has handled the input; until then a script would see the
    // document as it was before a key or a click, where a window's own input handling is done
    // when SendMessage returns.
    ++pendingInput_;
    // The callback holds its own reference, so the count is decremented on a live object even if
    // the application releases the controller first.
    Ref<ControllerImpl> self = Ref<ControllerImpl>::Share(this);
    const HRESULT hr = view_->Send(method, std::move(params),
                                   [self](HRESULT, const Json&) { --self->pendingInput_; });
    // A failed Send undoes the increment, so the count does not wait for an answer to input that
    // was never sent.
    if (FAILED(hr)) --pendingInput_;
}

HRESULT ControllerImpl::GetPendingInput(int* count) {
    if (count == nullptr) return E_POINTER;
    *count = closed_ ? 0 : pendingInput_;
    return S_OK;
}

void ControllerImpl::OnKeyDown(UINT message, WPARAM key, LPARAM data) {
    // While the view is unusable the key is dropped entirely, and no accelerator event is raised
    // for it.
    if (!view_->IsUsable()) return;
    AcceleratorRecord args;
    args.kind = message == WM_SYSKEYDOWN ? kSystemKeyDown : kKeyDown;
    args.key = static_cast<UINT>(key);
    args.data = static_cast<INT>(data);
    // Raise reads `closed_` by reference, so a handler that closes the controller stops every
    // later handler.
    if (IsAccelerator(key)) acceleratorKeyPressed_.Raise(closed_, args);
    // A handler may have closed the controller (the window procedure keeps it alive).
    if (args.handled || closed_) return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // F5 reloads on any key-down, including a system one. Ctrl+R reloads only as WM_KEYDOWN, since
    // with Alt also held it arrives as WM_SYSKEYDOWN. Neither key is passed on to the page.
    if (key == VK_F5 || (key == 'R' && ctrl && message == WM_KEYDOWN)) {
        view_->Send("Page.reload", nullptr);
        return;
    }
    // Plain and Shift+Tab go to OnTab, which answers later. Ctrl+Tab falls through and reaches the
    // page as a raw key.
    if (key == VK_TAB && !ctrl && message == WM_KEYDOWN)
        return OnTab(GetKeyState(VK_SHIFT) < 0, data);
    // OnClipboardKey returns true for every clipboard combination, so those keys are never also
    // sent to the page as raw keys.
    if (message == WM_KEYDOWN && OnClipboardKey(key)) return;
    SendKey("rawKeyDown", key, data, L"");
}

bool ControllerImpl::OnClipboardKey(WPARAM key) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Any combination with Alt held is left to the page.
    if (GetKeyState(VK_MENU) < 0) return false;
    enum { kNone, kCopy, kCut, kPaste } action = kNone;
    // Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, and Ctrl+V and Shift+Insert paste.
    // The three conditions cannot match the same key, so at most one action is chosen.
    if (ctrl && !shift && (key == 'C' || key == VK_INSERT)) action = kCopy;
    if ((ctrl && !shift && key == 'X') || (shift && !ctrl && key == VK_DELETE)) action = kCut;
    if ((ctrl && !shift && key == 'V') || (shift && !ctrl && key == VK_INSERT)) action = kPaste;
    if (action == kNone) return false;
    // The keys typed before this one reach the page first, as they would in a browser window.
    Ref<ControllerImpl> self = Ref<ControllerImpl>::Share(this);
    // Waits until every input sent earlier has been answered or the controller closes, with 2000
    // as the bound handed to WaitForLayer.
    WaitForLayer([self] { return self->closed_ || self->pendingInput_ <= 0; }, 2000);
    // Still returns true, so a key that comes while closing is not sent to the page either.
    if (closed_ || !view_->IsUsable()) return true;
    if (action == kPaste) {
        PasteClipboard(view_.get(), window_);
    } else {
        // A cut adds kCopyCut to the view's own copy flags; a copy passes the flags unchanged.
        CopySelectionToClipboard(view_.get(), window_,
                                 view_->CopyFlags() | (action == kCut ? kCopyCut : 0u));
    }
    return true;
}

void ControllerImpl::OnKeyUp(UINT message, WPARAM key, LPARAM data) {
    // Key-ups have no reload, Tab or clipboard cases, so the key-up of F5, Tab or Ctrl+C still
    // reaches the page as keyUp unless a handler marks it handled.
    if (!view_->IsUsable()) return;
    AcceleratorRecord args;
    args.kind = message == WM_SYSKEYUP ? kSystemKeyUp : kKeyUp;
    args.key = static_cast<UINT>(key);
    args.data = static_cast<INT>(data);
    if (IsAccelerator(key)) acceleratorKeyPressed_.Raise(closed_, args);
    if (!args.handled && !closed_) SendKey("keyUp", key, data, L"");
}

void ControllerImpl::OnChar(WPARAM character) {
    // Tab reaches the page (or leaves it) through OnTab only.
    if (character == L'\t' || !view_->IsUsable()) return;
    // Character events pass key code 0 and lParam 0, so they never carry isSystemKey or
    // autoRepeat.
    SendKey("char", 0, 0, std::wstring(1, static_cast<wchar_t>(character)));
}

// The script returns true when the page is in design mode, when it has no focusable place, or when
// the active element is at the edge Tab would leave, that is, the last place going forward or the
// first place or body going backwards.
void ControllerImpl::OnTab(bool backwards, LPARAM data) {
    // Tab at the document's last place (Shift+Tab at its first) hands the focus back to the
    // application instead of moving inside the page.
    const std::string script =
        std::string("(() => { const all = ") + kFocusablePlacesScript +
        "; if (document.designMode === 'on' || all.length === 0) return true;"
        " const a = document.activeElement; return " +
        (backwards ? "a === all[0] || a === document.body" : "a === all[all.length - 1]") +
        "; })()";
    Ref<ControllerImpl> self = Ref<ControllerImpl>::Share(this);
    view_->Send("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}},
                [self, backwards, data](HRESULT error, const Json& result) {
                    // The answer can arrive after the controller has closed; in that case nothing
                    // is sent and no event is raised.
                    if (self->closed_) return;
                    const bool atEdge = JsonBool(JsonMember(result, "result"), "value");
                    // Focus moves out only when the evaluation succeeded and returned true. A
                    // failed evaluation falls back to giving the Tab to the page.
                    if (SUCCEEDED(error) && atEdge) {
                        MoveFocusRecord args;
                        args.reason = backwards ? kMoveFocusPrevious : kMoveFocusNext;
                        self->moveFocusRequested_.Raise(self->closed_, args);
                        return;
                    }
                    // The page gets a rawKeyDown and a char with "\t" text. The matching keyUp
                    // comes from the real WM_KEYUP through OnKeyUp.
                    self->SendKey("rawKeyDown", VK_TAB, data, L"");
                    self->SendKey("char", VK_TAB, data, L"\t");
                });
}

bool ControllerImpl::OnImeComposition(LPARAM flags) {
    // Returning false lets OnMessage pass the message to DefWindowProcW.
    if (!view_->IsUsable()) return false;
    HIMC context = ImmGetContext(window_);
    if (context == nullptr) return false;
    auto read = [context](DWORD kind) {
        // Called first with a null buffer to get the size in bytes; 6 bytes give a string of 3
        // wide characters, which the second call fills.
        const LONG bytes = ImmGetCompositionStringW(context, kind, nullptr, 0);
        std::wstring text(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
        if (bytes > 0)
            ImmGetCompositionStringW(context, kind, text.data(), static_cast<DWORD>(bytes));
        return text;
    };
    // Committed text takes precedence over an ongoing composition when both flags are set, and it
    // is inserted as plain text.
    if (flags & GCS_RESULTSTR) {
        SendPageInput("Input.insertText", {{"text", ToUtf8(read(GCS_RESULTSTR))}});
    } else if (flags & GCS_COMPSTR) {
        const std::wstring text = read(GCS_COMPSTR);
        // The caret is placed at the end of the composition: a 3-character composition sends
        // selectionStart and selectionEnd of 3.
        const int length = static_cast<int>(text.size());
        SendPageInput(
            "Input.imeSetComposition",
            {{"text", ToUtf8(text)}, {"selectionStart", length}, {"selectionEnd", length}});
    }
    // The context is released on every path past the null check. The message counts as handled
    // even when neither flag was set.
    ImmReleaseContext(window_, context);
    return true;
}

void ControllerImpl::OnMouse(UINT message, WPARAM flags, LPARAM position) {
    if (!view_->IsUsable()) return;
    // Casting each word to short keeps negative coordinates, which occur while the mouse is
    // captured and the pointer is left of or above the window.
    POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    const char* type = "mouseMoved";
    const char* button = "none";
    int clicks = 0;
    switch (message) {
        case WM_LBUTTONDOWN: type = "mousePressed", button = "left", clicks = 1; break;
        case WM_LBUTTONDBLCLK: type = "mousePressed", button = "left", clicks = 2; break;
        case WM_LBUTTONUP: type = "mouseReleased", button = "left", clicks = 1; break;
        case WM_RBUTTONDOWN: type = "mousePressed", button = "right", clicks = 1; break;
        case WM_RBUTTONUP: type = "mouseReleased", button = "right", clicks = 1; break;
        case WM_MBUTTONDOWN: type = "mousePressed", button = "middle", clicks = 1; break;
        case WM_MBUTTONUP: type = "mouseReleased", button = "middle", clicks = 1; break;
        case WM_MOUSEWHEEL:
            type = "mouseWheel";
            // Wheel messages carry screen coordinates, unlike the button and move messages, so
            // only this case converts to client coordinates.
            ScreenToClient(window_, &point);
            break;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
        // A press focuses the window and captures the mouse, so the matching release still arrives
        // when the pointer has left the window.
        SetFocus(window_);
        SetCapture(window_);
    }
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)
        ReleaseCapture();
    int buttons = 0;
    // Held buttons map to the page's mask: left adds 1, right adds 2 and middle adds 4, so left
    // with right gives 3.
    if (flags & MK_LBUTTON) buttons |= 1;
    if (flags & MK_RBUTTON) buttons |= 2;
    if (flags & MK_MBUTTON) buttons |= 4;
    // Window pixels are divided by the zoom factor to get page coordinates: at zoom 2.0, the
    // client point (200, 100) becomes (100, 50).
    Json event = {{"type", type},         {"x", point.x / zoom_},
                  {"y", point.y / zoom_}, {"modifiers", Modifiers()},
                  {"button", button},     {"buttons", buttons},
                  {"clickCount", clicks}};
    if (message == WM_MOUSEWHEEL) {
        event["deltaX"] = 0;
        // One notch away from the user (120) gives a deltaY of -100, and one notch toward the user
        // gives 100. Both axes are negated, so the page scrolls in the wheel's direction.
        event["deltaY"] = -static_cast<short>(HIWORD(flags)) * 100 / WHEEL_DELTA;
    }
    SendPageInput("Input.dispatchMouseEvent", std::move(event));
    // The page gets no menu of its own here; the application decides what a right click shows.
    if (message == WM_RBUTTONUP) {
        struct Args : ContextMenuRequestedArgs {
            POINT at{};
            HRESULT GetLocation(POINT* out) override { return out ? (*out = at, S_OK) : E_POINTER; }
        } args;
        args.at = point;
        ClientToScreen(window_, &args.at);
        contextMenuRequested_.Raise(closed_, args);
    }
}

}  // namespace pmb
