// A browser control for a window of ours, backed by a Chromium-family browser that we drive over
// the DevTools protocol. It offers what an embedded browser control offers an application: an
// environment (one browser process per user data folder), a controller (the child window that
// shows a page and takes input) and a view (navigation, scripts, messages, events).
//
// Threading: objects belong to the thread that created the environment. Completions and events
// are delivered on that thread as window messages numbered inside 0x0400..0x07E8 to a hidden
// window, so they run inside any loop that pumps that range. Nothing here throws.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <stdint.h>

#include <functional>
#include <string>

namespace pmb {

// First and last message numbers the layer posts to its hidden window.
constexpr UINT kFirstLayerMessage = 0x0400;
constexpr UINT kLastLayerMessage = 0x07E8;

struct EventToken {
    int64_t value = 0;
};

enum MoveFocusReason { kMoveFocusProgrammatic = 0, kMoveFocusNext = 1, kMoveFocusPrevious = 2 };
enum KeyEventKind { kKeyDown = 0, kKeyUp = 1, kSystemKeyDown = 2, kSystemKeyUp = 3 };
// Resource contexts of web requests; the numbers are those an embedding application expects.
enum ResourceContext {
    kResourceAll = 0,
    kResourceDocument = 1,
    kResourceStylesheet = 2,
    kResourceImage = 3,
    kResourceMedia = 4,
    kResourceFont = 5,
    kResourceScript = 6,
    kResourceXhr = 7,
    kResourceFetch = 8,
    kResourceOther = 16,
};

// ---- event arguments: valid only during the handler call ----------------------------------

struct NavigationStartingArgs {
    virtual HRESULT GetUri(std::wstring* uri) = 0;
    virtual HRESULT PutCancel(BOOL cancel) = 0;
};

struct NavigationCompletedArgs {
    virtual HRESULT GetIsSuccess(BOOL* success) = 0;
    virtual HRESULT GetWebErrorStatus(int* status) = 0;
};

struct NewWindowRequestedArgs {
    virtual HRESULT GetUri(std::wstring* uri) = 0;
    virtual HRESULT PutHandled(BOOL handled) = 0;
};

struct WebMessageReceivedArgs {
    // E_INVALIDARG when the page posted something other than a string.
    virtual HRESULT TryGetWebMessageAsString(std::wstring* message) = 0;
};

struct AcceleratorKeyPressedArgs {
    virtual HRESULT GetKeyEventKind(KeyEventKind* kind) = 0;
    virtual HRESULT GetVirtualKey(UINT* key) = 0;
    virtual HRESULT GetKeyEventLParam(INT* lParam) = 0;
    virtual HRESULT PutHandled(BOOL handled) = 0;
};

// A right-button release in the controller's window: the place is in screen coordinates.
struct ContextMenuRequestedArgs {
    virtual HRESULT GetLocation(POINT* screenPoint) = 0;
};

struct MoveFocusRequestedArgs {
    virtual HRESULT GetReason(MoveFocusReason* reason) = 0;
    virtual HRESULT PutHandled(BOOL handled) = 0;
};

class WebResourceResponse;

struct WebResourceRequestedArgs {
    virtual HRESULT GetUri(std::wstring* uri) = 0;
    virtual HRESULT GetResourceContext(ResourceContext* context) = 0;
    virtual HRESULT PutResponse(WebResourceResponse* response) = 0;
};

template <typename Args>
using EventHandler = std::function<HRESULT(Args& args)>;
using PlainEventHandler = std::function<HRESULT()>;

// ---- objects: reference counted (IUnknown), so Microsoft::WRL::ComPtr holds them ------------

class WebResourceResponse : public IUnknown {
public:
    virtual HRESULT GetStatusCode(int* status) = 0;
    virtual HRESULT GetReasonPhrase(std::wstring* reason) = 0;
};

class Settings : public IUnknown {
public:
    virtual HRESULT PutIsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT PutAreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT PutIsWebMessageEnabled(BOOL enabled) = 0;
    // Copies to the system clipboard also carry the presence formats of a copy out of the IE
    // engine ("Ole Private Data", "msSourceUrl"). Off at first.
    virtual HRESULT PutCopiesCarryIeEngineMarks(BOOL enabled) = 0;
};

// Completion of ExecuteScript: the error code, and the result as JSON text (a string in double
// quotes with JSON escapes, a number as its digits, undefined as null). A script that throws
// completes with a failure code and the text "null".
using ExecuteScriptCompleted = std::function<HRESULT(HRESULT error, const wchar_t* resultJson)>;
// Completion of a raw protocol call: the error code and the reply's "result" object as JSON.
using DevToolsCallCompleted = std::function<HRESULT(HRESULT error, const wchar_t* resultJson)>;

class View : public IUnknown {
public:
    virtual HRESULT Navigate(const wchar_t* uri) = 0;
    virtual HRESULT GetSource(std::wstring* uri) = 0;
    // Fails at once (and never completes) when the script cannot be sent, e.g. the browser died.
    virtual HRESULT ExecuteScript(const wchar_t* script, ExecuteScriptCompleted completed) = 0;
    virtual HRESULT GetSettings(Settings** settings) = 0;
    virtual HRESULT AddWebResourceRequestedFilter(const wchar_t* uri, ResourceContext context) = 0;

    virtual HRESULT AddNavigationStarting(EventHandler<NavigationStartingArgs> h,
                                          EventToken* token) = 0;
    virtual HRESULT AddNavigationCompleted(EventHandler<NavigationCompletedArgs> h,
                                           EventToken* token) = 0;
    virtual HRESULT AddNewWindowRequested(EventHandler<NewWindowRequestedArgs> h,
                                          EventToken* token) = 0;
    virtual HRESULT AddWebMessageReceived(EventHandler<WebMessageReceivedArgs> h,
                                          EventToken* token) = 0;
    virtual HRESULT AddWebResourceRequested(EventHandler<WebResourceRequestedArgs> h,
                                            EventToken* token) = 0;
    virtual HRESULT RemoveEvent(EventToken token) = 0;

    // Any protocol method on this page's session; for tests and measurements.
    virtual HRESULT CallDevToolsProtocolMethod(const wchar_t* method, const wchar_t* paramsJson,
                                               DevToolsCallCompleted completed) = 0;
};

class Controller : public IUnknown {
public:
    virtual HRESULT GetView(View** view) = 0;
    virtual HRESULT GetParentWindow(HWND* parent) = 0;
    // The child window (class "Chrome_WidgetWin_0") that shows the page.
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT PutBounds(RECT bounds) = 0;
    virtual HRESULT GetBounds(RECT* bounds) = 0;
    virtual HRESULT PutIsVisible(BOOL visible) = 0;
    virtual HRESULT GetIsVisible(BOOL* visible) = 0;
    virtual HRESULT PutZoomFactor(double zoom) = 0;
    virtual HRESULT GetZoomFactor(double* zoom) = 0;
    virtual HRESULT MoveFocus(MoveFocusReason reason) = 0;
    // Input events (keys, mouse, text) the window passed to the page that the page has not
    // finished handling yet.
    virtual HRESULT GetPendingInput(int* count) = 0;
    // Ends the page and destroys the child window; every later call fails.
    virtual HRESULT Close() = 0;

    virtual HRESULT AddGotFocus(PlainEventHandler h, EventToken* token) = 0;
    virtual HRESULT AddLostFocus(PlainEventHandler h, EventToken* token) = 0;
    virtual HRESULT AddMoveFocusRequested(EventHandler<MoveFocusRequestedArgs> h,
                                          EventToken* token) = 0;
    virtual HRESULT AddAcceleratorKeyPressed(EventHandler<AcceleratorKeyPressedArgs> h,
                                             EventToken* token) = 0;
    virtual HRESULT RemoveEvent(EventToken token) = 0;
    // Raised after the release of the right button has reached the page.
    virtual HRESULT AddContextMenuRequested(EventHandler<ContextMenuRequestedArgs> h,
                                            EventToken* token) = 0;
};

using ControllerCompleted = std::function<HRESULT(HRESULT error, Controller* controller)>;

class Environment : public IUnknown {
public:
    virtual HRESULT CreateController(HWND parent, ControllerCompleted completed) = 0;
    // The same with a window class name of the caller's choice for the controller's window
    // (registered in the module that holds the layer).
    virtual HRESULT CreateControllerOfClass(HWND parent, const wchar_t* windowClass,
                                            ControllerCompleted completed) = 0;
    virtual HRESULT CreateWebResourceResponse(int statusCode, const wchar_t* reasonPhrase,
                                              const wchar_t* headers,
                                              WebResourceResponse** response) = 0;
    virtual HRESULT GetBrowserVersionString(std::wstring* version) = 0;
    // The browser's process id as the system that runs it knows it (tests end it by this id).
    virtual HRESULT GetBrowserProcessId(DWORD* pid) = 0;
};

using EnvironmentCompleted = std::function<HRESULT(HRESULT error, Environment* environment)>;

// Starts (or joins) the browser for userDataFolder and completes on this thread. Returns
// E_ACCESSDENIED at once when another process's browser holds the folder, and
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the browser executable does not exist.
// browserExecutable null means the configured browser (see BrowserExecutable).
HRESULT CreateEnvironment(const wchar_t* browserExecutable, const wchar_t* userDataFolder,
                          EnvironmentCompleted completed);

// The installed browser's version ("156.0.8078.73"); fails when no browser is found.
HRESULT GetAvailableBrowserVersionString(const wchar_t* browserExecutable, std::wstring* version);

// The browser to start: the PMH_BROWSER environment variable when set, else the platform's
// default (the Unix browser under Wine, Edge or Chrome on Windows).
std::wstring BrowserExecutable();

}  // namespace pmb
