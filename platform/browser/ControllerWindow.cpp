// The controller's window: registration, the thin window procedure, painting and focus.
#include "platform/browser/Controller.h"

#include "platform/Barrier.h"

namespace pmb {

namespace {

// Registering a class name that already exists counts as success, so controllers sharing a class
// name reuse the first registration. CS_DBLCLKS is what makes the WM_LBUTTONDBLCLK messages that
// OnMouse sends as a click count of 2.
bool RegisterWindowClass(const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ControllerImpl::WindowProc;
    wc.hInstance = LayerModule();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32513));  // the I-beam
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool ControllerImpl::CreateChildWindow() {
    // A parent that no longer exists fails with ERROR_INVALID_WINDOW_HANDLE set, so callers can
    // read the reason from GetLastError as with the other failures here.
    if (!IsWindow(parent_)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!RegisterWindowClass(windowClass_.c_str())) return false;
    // The window is created with zero size and stays that way until it is resized.
    window_ = CreateWindowExW(0, windowClass_.c_str(), L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0,
                              parent_, nullptr, LayerModule(), nullptr);
    if (window_ == nullptr) return false;
    // Until this line the window's user data is null, so messages sent during creation go through
    // WindowProc's null branch to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

LRESULT CALLBACK ControllerImpl::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* self = reinterpret_cast<ControllerImpl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A null pointer means the controller is not attached, either before the pointer is set or
    // after it is cleared, so the message gets default handling.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // A handler raised from here may close and release the controller: it stays alive until the
    // message is done (the destructor clears the pointer above before the window goes).
    Ref<ControllerImpl> keep = Ref<ControllerImpl>::Share(self);
    // OnMessage runs inside barrier::Run under the label "controller window", with 0 given as its
    // fallback result.
    return barrier::Run("controller window", LRESULT(0),
                        [&] { return self->OnMessage(window, message, wParam, lParam); });
}

LRESULT ControllerImpl::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: return OnPaint(), 0;
        // Reporting the background as erased avoids a flash, because OnPaint fills the whole
        // client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: return OnSetFocus(), 0;
        case WM_KILLFOCUS: return OnKillFocus(), 0;
        // Claiming every key, character and Tab keeps a dialog parent from using them for its own
        // navigation.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return OnKeyDown(message, wParam, lParam), 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: return OnKeyUp(message, wParam, lParam), 0;
        case WM_CHAR: return OnChar(wParam), 0;
        case WM_IME_COMPOSITION:
            // When OnImeComposition declines, the message falls through to DefWindowProcW below.
            if (OnImeComposition(lParam)) return 0;
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL: return OnMouse(message, wParam, lParam), 0;
        case WM_DESTROY: return OnDestroy(), 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ControllerImpl::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    if (frame_ != nullptr) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, frame_);
        SetStretchBltMode(dc, HALFTONE);
        // The frame is stretched to the current client size, which can differ from the frame's own
        // size while the window is being resized.
        StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, frameSize_.cx,
                   frameSize_.cy, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else {
        // Before the first frame arrives, the window is painted white.
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    EndPaint(window_, &paint);
}

void ControllerImpl::OnSetFocus() { gotFocus_.Raise(closed_); }

void ControllerImpl::OnKillFocus() { lostFocus_.Raise(closed_); }

// Clearing `window_` keeps later calls from using the destroyed handle.
void ControllerImpl::OnDestroy() { window_ = nullptr; }

}  // namespace pmb
