// The view: its outer window, the browser page inside it and the page's navigation events.
#include <shlwapi.h>

#include "platform/browser/Controller.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
// Views of this thread alive now: its environment, and with the last environment the browser,
// ends with the last of them.
thread_local int g_liveViews = 0;

View::State* StateOf(HWND window) {
    return reinterpret_cast<View::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void OnSize(View::State* state, int width, int height) {
    if (state->controller) state->controller->PutBounds(RECT{0, 0, width, height});
}

void OnSetFocus(View::State* state) {
    if (state->server != nullptr) SetFocus(state->server);
}

LRESULT CALLBACK OuterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    View::State* state = StateOf(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_SIZE: return OnSize(state, LOWORD(lParam), HIWORD(lParam)), 0;
        case WM_SETFOCUS: return OnSetFocus(state), 0;
        case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterOuterClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = OuterWindowProc;
    wc.hInstance = pmb::LayerModule();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kOuterWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void OnNavigationCompleted(View::State* state, pmb::NavigationCompletedArgs& args) {
    BOOL success = FALSE;
    args.GetIsSuccess(&success);
    state->busy = false;
    if (!success) return;
    ++state->serial;
    state->loaded = true;
    // A document written by the handler itself completes inside the handler's own wait; the
    // running handler is already making that document ready.
    if (state->inDocumentComplete || !state->documentComplete) return;
    std::wstring url;
    state->page->GetSource(&url);
    state->inDocumentComplete = true;
    auto handler = state->documentComplete;
    handler(url);
    state->inDocumentComplete = false;
}

// A document never navigates by itself: a mail's refresh, a location change or a form would
// replace the mail being edited with another page. Only the view's own navigations (the mail's
// file, the print copy, a blank page) go through.
HRESULT OnNavigationStarting(View::State* state, pmb::NavigationStartingArgs& args) {
    if (!state->ownNavigation) {
        ++state->refusedNavigations;
        return args.PutCancel(TRUE);
    }
    state->ownNavigation = false;
    state->busy = true;
    return S_OK;
}

void OnContextMenu(View::State* state, pmb::ContextMenuRequestedArgs& args) {
    POINT at{};
    args.GetLocation(&at);
    // Keep the handler alive across its own modal menu.
    Microsoft::WRL::ComPtr<IDocHostUIHandler> handler = state->uiHandler;
    if (handler) handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr);
}

HRESULT StartPage(View::State* state) {
    Microsoft::WRL::ComPtr<pmb::Environment> environment;
    HRESULT hr = SharedEnvironment(&environment);
    if (FAILED(hr)) return hr;
    HRESULT result = E_PENDING;
    hr = environment->CreateControllerOfClass(state->outer, kServerWindowClass,
                                              [state, &result](HRESULT error, pmb::Controller* c) {
                                                  if (SUCCEEDED(error)) state->controller = c;
                                                  result = error;
                                                  return S_OK;
                                              });
    if (FAILED(hr)) return hr;
    hr = WaitForResult(result, kStartTimeoutMs);
    if (FAILED(hr)) return hr;
    state->controller->GetWindow(&state->server);
    state->controller->GetView(&state->page);
    pmb::EventToken token;
    state->page->AddNavigationStarting(
        [state](pmb::NavigationStartingArgs& a) { return OnNavigationStarting(state, a); }, &token);
    state->page->AddNavigationCompleted(
        [state](pmb::NavigationCompletedArgs& a) { return OnNavigationCompleted(state, a), S_OK; },
        &token);
    state->controller->AddContextMenuRequested(
        [state](pmb::ContextMenuRequestedArgs& a) { return OnContextMenu(state, a), S_OK; },
        &token);
    return S_OK;
}

}  // namespace

std::unique_ptr<View> View::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle,
                                   HRESULT* error) {
    HRESULT ignored;
    if (error == nullptr) error = &ignored;
    if (!RegisterOuterClass()) return *error = HRESULT_FROM_WIN32(GetLastError()), nullptr;
    auto* state = new State;
    std::unique_ptr<View> view(new View(state));
    state->document = std::make_unique<Document>(view.get());
    state->outer =
        CreateWindowExW(exStyle, kOuterWindowClass, L"", style | WS_CLIPCHILDREN, rect.left,
                        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                        pmb::LayerModule(), nullptr);
    if (state->outer == nullptr) return *error = HRESULT_FROM_WIN32(GetLastError()), nullptr;
    *error = StartPage(state);
    if (FAILED(*error)) return nullptr;
    SetWindowLongPtrW(state->outer, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    RECT client{};
    GetClientRect(state->outer, &client);
    state->controller->PutBounds(client);
    return view;
}

View::View(State* state) : state_(state) { ++g_liveViews; }

View::~View() {
    if (state_->controller) state_->controller->Close();
    if (state_->outer != nullptr) {
        SetWindowLongPtrW(state_->outer, GWLP_USERDATA, 0);
        DestroyWindow(state_->outer);
    }
    delete state_;
    // The browser is a process of its own that would outlive the host: it closes with the last
    // view of the last thread (the host's windows end before the host does); a later view
    // starts it again.
    if (--g_liveViews == 0) EndBrowser();
}

HWND View::Window() const { return state_->outer; }
HWND View::ServerWindow() const { return state_->server; }
bool View::Busy() const { return state_->busy; }
unsigned View::RefusedNavigations() const { return state_->refusedNavigations; }
unsigned View::DocumentSerial() const { return state_->serial; }
IDocHostUIHandler* View::UIHandler() const { return state_->uiHandler.Get(); }
void View::SetUIHandler(IDocHostUIHandler* handler) { state_->uiHandler = handler; }
const std::wstring& View::LastPrintFile() const { return state_->printFile; }

Document* View::GetDocument() { return state_->loaded ? state_->document.get() : nullptr; }

void View::SetDocumentComplete(std::function<void(const std::wstring& url)> handler) {
    state_->documentComplete = std::move(handler);
}

HRESULT View::Navigate(const wchar_t* url) {
    if (url == nullptr) return E_INVALIDARG;
    state_->busy = true;
    state_->ownNavigation = true;
    HRESULT hr = state_->page->Navigate(url);
    if (FAILED(hr)) state_->busy = state_->ownNavigation = false;
    return hr;
}

double View::ZoomFactor() const {
    double zoom = 1.0;
    if (state_->controller) state_->controller->GetZoomFactor(&zoom);
    return zoom;
}

HRESULT View::OpticalZoom(int percent) {
    if (percent < 10 || percent > 1000) return E_INVALIDARG;
    return state_->controller->PutZoomFactor(percent / 100.0);
}

HRESULT View::TranslateAccelerator(const MSG* message) {
    if (message == nullptr) return E_INVALIDARG;
    Microsoft::WRL::ComPtr<IDocHostUIHandler> handler = state_->uiHandler;
    if (handler && handler->TranslateAccelerator(const_cast<MSG*>(message), nullptr, 0) == S_OK)
        return S_OK;
    return S_FALSE;
}

}  // namespace pmv
