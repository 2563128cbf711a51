// The view: its outer window, the browser page inside it and the page's navigation events.
#include <shlwapi.h>

#include "platform/Barrier.h"
#include "platform/browser/Controller.h"
#include "platform/htmlview/ViewState.h"

namespace pmv {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
// Views of this thread alive now: its environment, and with the last environment the browser,
// ends with the last of them.
thread_local int g_liveViews = 0;
thread_local unsigned g_lateStartsClosed = 0;

using StatePtr = std::shared_ptr<View::State>;
using WeakState = std::weak_ptr<View::State>;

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
    return barrier::Run("view window", LRESULT(0), [&]() -> LRESULT {
        View::State* state = StateOf(window);
        if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
            case WM_SIZE: return OnSize(state, LOWORD(lParam), HIWORD(lParam)), 0;
            case WM_SETFOCUS: return OnSetFocus(state), 0;
            case WM_ERASEBKGND: return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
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

void OnNavigationCompleted(const StatePtr& state, pmb::NavigationCompletedArgs& args) {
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
    // The handler may end the view; the caller holds the state until it returns.
    handler(url);
    state->inDocumentComplete = false;
}

// A document never navigates by itself: a mail's refresh, a location change or a form would
// replace the mail being edited with another page. Only the view's own navigations (the mail's
// file, the print copy, a blank page) go through.
void OnNavigationStarting(const StatePtr& state, pmb::NavigationStartingArgs& args) {
    if (!state->ownNavigation) {
        ++state->refusedNavigations;
        args.PutCancel(TRUE);
        return;
    }
    state->ownNavigation = false;
    state->busy = true;
}

void OnContextMenu(const StatePtr& state, pmb::ContextMenuRequestedArgs& args) {
    POINT at{};
    args.GetLocation(&at);
    // Keep the handler alive across its own modal menu.
    Microsoft::WRL::ComPtr<IDocHostUIHandler> handler = state->uiHandler;
    if (handler) handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr);
}

// The page's handlers reach the state only while the view has it, and hold it for their call:
// a handler of the editor may end the view.
template <typename Args>
pmb::EventHandler<Args> Bind(const StatePtr& state, void (*handler)(const StatePtr&, Args&)) {
    WeakState weak = state;
    return [weak, handler](Args& args) -> HRESULT {
        if (StatePtr held = weak.lock()) handler(held, args);
        return S_OK;
    };
}

// What the start of a view's controller leaves for it. The completion holds this record and
// writes nowhere else, so a start that completes after its view gave up waiting (and went)
// finds the record marked abandoned and closes the controller it brings.
struct StartRecord {
    HRESULT result = E_PENDING;
    Microsoft::WRL::ComPtr<pmb::Controller> controller;
    bool abandoned = false;
};

HRESULT StartPage(const StatePtr& state) {
    Microsoft::WRL::ComPtr<pmb::Environment> environment;
    HRESULT hr = SharedEnvironment(&environment);
    if (FAILED(hr)) return hr;
    auto start = std::make_shared<StartRecord>();
    hr = environment->CreateControllerOfClass(state->outer, kServerWindowClass,
                                              [start](HRESULT error, pmb::Controller* made) {
                                                  return barrier::RunHr("view start", [&] {
                                                      if (start->abandoned) {
                                                          if (made != nullptr) made->Close();
                                                          ++g_lateStartsClosed;
                                                          return S_OK;
                                                      }
                                                      if (SUCCEEDED(error))
                                                          start->controller = made;
                                                      start->result = error;
                                                      return S_OK;
                                                  });
                                              });
    if (FAILED(hr)) return hr;
    if (!WaitFor([&start] { return start->result != E_PENDING; }, kStartTimeoutMs)) {
        start->abandoned = true;
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    if (FAILED(start->result)) return start->result;
    state->controller = start->controller;
    state->controller->GetWindow(&state->server);
    state->controller->GetView(&state->page);
    // A copy out of this view is one of the IE engine: other programs and the editor's copy
    // fix-up tell it by its presence formats.
    Microsoft::WRL::ComPtr<pmb::Settings> settings;
    if (SUCCEEDED(state->page->GetSettings(&settings)) && settings)
        settings->PutCopiesCarryIeEngineMarks(TRUE);
    pmb::EventToken token;
    state->page->AddNavigationStarting(Bind(state, &OnNavigationStarting), &token);
    state->page->AddNavigationCompleted(Bind(state, &OnNavigationCompleted), &token);
    state->controller->AddContextMenuRequested(Bind(state, &OnContextMenu), &token);
    return S_OK;
}

}  // namespace

unsigned LateStartsClosed() { return g_lateStartsClosed; }

std::unique_ptr<View> View::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle,
                                   HRESULT* error) {
    HRESULT ignored;
    if (error == nullptr) error = &ignored;
    if (!RegisterOuterClass()) return *error = HRESULT_FROM_WIN32(GetLastError()), nullptr;
    auto state = std::make_shared<State>();
    std::unique_ptr<View> view(new View(state));
    state->document = std::make_unique<Document>(view.get());
    state->outer =
        CreateWindowExW(exStyle, kOuterWindowClass, L"", style | WS_CLIPCHILDREN, rect.left,
                        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                        pmb::LayerModule(), nullptr);
    if (state->outer == nullptr) return *error = HRESULT_FROM_WIN32(GetLastError()), nullptr;
    *error = StartPage(state);
    if (FAILED(*error)) return nullptr;
    SetWindowLongPtrW(state->outer, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
    RECT client{};
    GetClientRect(state->outer, &client);
    state->controller->PutBounds(client);
    return view;
}

View::View(std::shared_ptr<State> state) : state_(std::move(state)) { ++g_liveViews; }

View::~View() {
    // The page raises nothing once closed; a handler running now keeps the state until it ends.
    if (state_->controller) state_->controller->Close();
    if (state_->outer != nullptr) {
        SetWindowLongPtrW(state_->outer, GWLP_USERDATA, 0);
        DestroyWindow(state_->outer);
        state_->outer = nullptr;
    }
    state_.reset();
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
