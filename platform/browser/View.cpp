/*
 * Implements a browser view over a DevTools protocol connection: each view owns one page target
 * and a flattened session on a shared browser process. Start takes the browser's spare page or
 * creates one and attaches to it, then SetUpSession enables the domains and installs the page
 * scripts, and the last reply calls ready. Commands go through Send, which checks that the view is
 * usable and tags replies with the view so that Close can drop them. Events reach OnPageEvent and
 * OnBrowserEvent through sinks that Close removes. Settings, script results, page messages and
 * popups are translated between protocol JSON and the application's handlers and records.
 */
#include "platform/browser/View.h"
#include "platform/browser/ClipboardBridge.h"

#include "platform/Barrier.h"
#include "platform/browser/StringResult.h"
#include "platform/browser/ViewArgs.h"

namespace pmb {

namespace {

// The binding's name on the page; the messaging script reads window.__pmbPostMessage, and
// OnBindingCalled accepts calls only under this name.
constexpr char kBindingName[] = "__pmbPostMessage";
// Gives every document of the page chrome.webview.postMessage over the binding; messages travel
// as JSON so that the receiver knows whether the page posted a string.
constexpr char kMessagingScript[] = R"JS((() => {
  const post = window.__pmbPostMessage;
  if (typeof post !== 'function') return;
  window.chrome = window.chrome || {};
  if (window.chrome.webview) return;
  const webview = { postMessage(message) {
    post(JSON.stringify(message === undefined ? null : message));
  } };
  Object.defineProperty(window.chrome, 'webview', { value: webview });
})())JS";
// A browser on Windows shows <img src="C:\..."> from the disk; this one takes "C:" for a URL
// scheme and asks for nothing. Each such picture gets its file through a rule of a style sheet
// the document's source never shows, so what the page's own attributes say stays as it was.
constexpr char kDrivePictureScript[] = R"JS((() => {
  const drive = /^[A-Za-z]:[\\/]/;
  const seen = new Set();
  let sheet = null;
  const show = (img) => {
    const src = img.getAttribute && img.getAttribute('src');
    if (!src || !drive.test(src) || seen.has(src)) return;
    seen.add(src);
    if (!sheet) {
      sheet = new CSSStyleSheet();
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    }
    const parts = src.replace(/\\/g, '/').split('/');
    const url = 'file:///' + parts[0] + '/' + parts.slice(1).map(encodeURIComponent).join('/');
    sheet.insertRule('img[src="' + CSS.escape(src) + '"] { content: url("' + url + '"); }',
                     sheet.cssRules.length);
  };
  const scan = (node) => {
    if (node.tagName === 'IMG') show(node);
    if (node.querySelectorAll) node.querySelectorAll('img[src]').forEach(show);
  };
  const start = () => {
    scan(document);
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.type === 'attributes') show(r.target); else r.addedNodes.forEach(scan);
      }
    }).observe(document, {subtree: true, childList: true, attributes: true,
                          attributeFilter: ['src']});
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})())JS";
// What the entry points return once Close has run.
constexpr HRESULT kClosedError = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
constexpr HRESULT kScriptError = E_FAIL;

// Each setting goes straight to its view; the held reference keeps the view alive as long as the
// settings object.
class SettingsImpl : public RefCounted<Settings> {
public:
    explicit SettingsImpl(ViewImpl* view) : view_(Ref<ViewImpl>::Share(view)) {}
    HRESULT PutIsScriptEnabled(BOOL enabled) override {
        view_->ApplySetting("script", enabled != FALSE);
        return S_OK;
    }
    HRESULT PutAreDefaultScriptDialogsEnabled(BOOL enabled) override {
        view_->ApplySetting("dialogs", enabled != FALSE);
        return S_OK;
    }
    HRESULT PutIsWebMessageEnabled(BOOL enabled) override {
        view_->ApplySetting("messages", enabled != FALSE);
        return S_OK;
    }
    HRESULT PutCopiesCarryIeEngineMarks(BOOL enabled) override {
        view_->SetIeEngineMarks(enabled != FALSE);
        return S_OK;
    }

private:
    Ref<ViewImpl> view_;
};

// The result of Runtime.evaluate as the JSON text of JSON.stringify.
std::wstring ScriptResultJson(const Json& remote) {
    const std::string type = JsonString(remote, "type");
    // Results with no JSON form are reported as null.
    if (type == "undefined" || type == "function" || type == "symbol") return L"null";
    const Json& unserializable = JsonMember(remote, "unserializableValue");
    // Unserializable numbers: -0 is written 0, as JSON.stringify writes it; any other such value
    // becomes null.
    if (unserializable.is_string())
        return unserializable.get<std::string>() == "-0" ? L"0" : L"null";
    const Json& raw = JsonMember(remote, kRawStringMember);
    // A string kept raw by SplitStringResult goes to UTF-16 directly, without a JSON document.
    if (raw.is_string()) return WideJsonString(raw.get_ref<const std::string&>());
    // Every other type is dumped from its value member, which returnByValue filled.
    return DumpJson(JsonMember(remote, "value"));
}

}  // namespace

Connection::Reply Guarded(const char* boundary, Connection::Reply reply) {
    // An empty reply is returned as it is rather than wrapped.
    if (!reply) return reply;
    return [boundary, reply = std::move(reply)](HRESULT error, const Json& result) {
        // Only the call of the reply runs inside the barrier named by boundary.
        barrier::Run(boundary, [&] { reply(error, result); });
    };
}

ViewImpl::ViewImpl(std::shared_ptr<BrowserProcess> browser) : browser_(std::move(browser)) {}

ViewImpl::~ViewImpl() { Close(); }

HRESULT ViewImpl::Usable() const {
    // Closed is checked first, so a closed view reports kClosedError even when the browser is gone
    // as well.
    if (closed_) return kClosedError;
    if (browser_->connection().IsGone()) return kBrowserGone;
    return S_OK;
}

HRESULT ViewImpl::Send(const std::string& method, Json params, Connection::Reply reply) {
    if (HRESULT hr = Usable(); FAILED(hr)) return hr;
    // Owned by this view: its answers are dropped once the view closes.
    return connection().Call(method, std::move(params), sessionId_,
                             Guarded("view reply", std::move(reply)), this);
}

// Close removes the view's sinks, so the view is alive whenever one runs; a handler raised from
// it may release the view, so it is held for the call.
Connection::EventSink ViewImpl::Sink(void (ViewImpl::*member)(const std::string&, const Json&)) {
    return [this, member](const std::string& method, const Json& params) {
        Ref<ViewImpl> keep = Ref<ViewImpl>::Share(this);
        barrier::Run("view event", [&] { (this->*member)(method, params); });
    };
}

HRESULT ViewImpl::Start(std::function<void(HRESULT)> ready) {
    Connection& link = connection();
    // The sink with an empty session id receives browser-level events; OnBrowserEvent uses its
    // Target events to pair popups with their requests, which needs target discovery on.
    browserSink_ = link.AddEventSink("", Sink(&ViewImpl::OnBrowserEvent));
    link.Call("Target.setDiscoverTargets", {{"discover", true}}, "");
    // self keeps the view alive until the spare page arrives, even if the application releases it
    // in the meantime.
    Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
    // The browser's prepared page saves starting a renderer; without one a page is made.
    const bool spare = browser_->TakeSparePage(
        [self, ready](HRESULT error, const std::string& target, const std::string& session) {
            barrier::Run("view start", [&] { self->OnSparePage(error, target, session, ready); });
        });
    // When no spare page is taken, a new page is made, and a failure to send that request is
    // returned from Start directly.
    return spare ? S_OK : CreatePage(ready);
}

void ViewImpl::OnSparePage(HRESULT error, const std::string& target, const std::string& session,
                           const std::function<void(HRESULT)>& ready) {
    if (closed_) {
        // A page delivered after Close is closed at once so that it does not stay open in the
        // browser.
        if (!target.empty()) connection().Call("Target.closeTarget", {{"targetId", target}}, "");
        return ready(kClosedError);
    }
    if (SUCCEEDED(error) && !target.empty() && !session.empty()) {
        targetId_ = target;
        return SetUpSession(session, ready);
    }
    // A failed or partial spare page is closed and replaced; Start has already returned, so a
    // failure to send the replacement request reaches the caller through ready.
    if (!target.empty()) connection().Call("Target.closeTarget", {{"targetId", target}}, "");
    const HRESULT hr = CreatePage(ready);
    if (FAILED(hr)) ready(hr);
}

HRESULT ViewImpl::CreatePage(std::function<void(HRESULT)> ready) {
    Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
    return connection().Call(
        "Target.createTarget", {{"url", "about:blank"}}, "",
        Guarded("view start", [self, ready](HRESULT error, const Json& result) {
            if (FAILED(error)) return ready(error);
            // targetId is recorded before the closed check so that EndLatePage can close the new
            // page.
            self->targetId_ = JsonString(result, "targetId");
            if (self->closed_) return self->EndLatePage(ready);
            self->AttachPage(ready);
        }));
}

void ViewImpl::AttachPage(std::function<void(HRESULT)> ready) {
    Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
    Json attach = {{"targetId", targetId_}, {"flatten", true}};
    HRESULT hr =
        connection().Call("Target.attachToTarget", attach, "",
                          Guarded("view start", [self, ready](HRESULT error, const Json& result) {
                              if (FAILED(error)) return ready(error);
                              if (self->closed_) return self->EndLatePage(ready);
                              self->SetUpSession(JsonString(result, "sessionId"), ready);
                          }));
    // A send that fails gets no reply, so ready is called here instead.
    if (FAILED(hr)) ready(hr);
}

void ViewImpl::SetUpSession(const std::string& sessionId, std::function<void(HRESULT)> ready) {
    sessionId_ = sessionId;
    // The page sink is registered before any command of the session is sent.
    pageSink_ = connection().AddEventSink(sessionId_, Sink(&ViewImpl::OnPageEvent));
    // Sent together and answered in order: the last reply means the page is set up.
    Send("Page.enable", nullptr);
    Send("Runtime.enable", nullptr);
    Send("Fetch.enable",
         {{"patterns", Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}});
    Send("Runtime.addBinding", {{"name", kBindingName}});
    Send("Page.addScriptToEvaluateOnNewDocument", {{"source", kMessagingScript}});
    Send("Page.addScriptToEvaluateOnNewDocument", {{"source", kDrivePictureScript}});
    Send("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
    // The messaging script also runs once in the current document, since
    // addScriptToEvaluateOnNewDocument only reaches later documents. This reply is the one that
    // calls ready, and a failure to send it is also reported through ready.
    const HRESULT hr = Send("Runtime.evaluate", {{"expression", kMessagingScript}},
                            [ready](HRESULT e, const Json&) { ready(e); });
    if (FAILED(hr)) ready(hr);
}

// A page made for a view that closed while it was being made: the page goes, the view stays
// closed.
void ViewImpl::EndLatePage(const std::function<void(HRESULT)>& ready) {
    // The target id is empty when the view closed before the page had been made, and then nothing
    // is closed.
    if (!targetId_.empty()) connection().Call("Target.closeTarget", {{"targetId", targetId_}}, "");
    ready(kClosedError);
}

void ViewImpl::Close() {
    // Close runs once; the destructor calls it too.
    if (closed_) return;
    closed_ = true;
    Connection& link = connection();
    link.RemoveEventSink(pageSink_);
    link.RemoveEventSink(browserSink_);
    // Answers to this view's commands that come from now on are dropped: the completions the
    // application gave may reach objects that go with the view.
    link.DropReplies(this);
    // Sent on the browser session with no reply handler, since the view takes no more answers.
    if (!targetId_.empty()) link.Call("Target.closeTarget", {{"targetId", targetId_}}, "");
}

void ViewImpl::ApplySetting(const std::string& name, bool value) {
    // The protocol takes the opposite sense: value true disables scripts.
    if (name == "script") Send("Emulation.setScriptExecutionDisabled", {{"value", !value}});
    if (name == "messages") webMessages_ = value;
}

HRESULT ViewImpl::Navigate(const wchar_t* uri) {
    return barrier::RunHr("View::Navigate", [&]() -> HRESULT {
        if (uri == nullptr) return E_INVALIDARG;
        if (HRESULT hr = Usable(); FAILED(hr)) return hr;
        // Reset for every navigation, so only a refusal of this navigation keeps its failure from
        // being reported below.
        refusedNavigation_ = false;
        Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
        return Send("Page.navigate", {{"url", ToUtf8(BrowserUrlOf(uri))}},
                    [self](HRESULT error, const Json& result) {
                        const std::string errorText = JsonString(result, "errorText");
                        // A successful navigation is reported later, when Page.loadEventFired
                        // arrives; only a reply with an error or errorText is reported here.
                        if (self->closed_ || (SUCCEEDED(error) && errorText.empty())) return;
                        // A navigation that a handler cancelled was reported already.
                        if (self->refusedNavigation_) return;
                        // Status 13 for an unresolved name, 12 for a refused connection, 0 for any
                        // other failure.
                        self->RaiseNavigationCompleted(
                            false, errorText == "net::ERR_NAME_NOT_RESOLVED"    ? 13
                                   : errorText == "net::ERR_CONNECTION_REFUSED" ? 12
                                                                                : 0);
                    });
    });
}

HRESULT ViewImpl::GetSource(std::wstring* uri) {
    if (uri == nullptr) return E_POINTER;
    if (closed_) return kClosedError;
    *uri = source_;
    return S_OK;
}

HRESULT ViewImpl::ExecuteScript(const wchar_t* script, ExecuteScriptCompleted completed) {
    return barrier::RunHr("View::ExecuteScript", [&]() -> HRESULT {
        if (script == nullptr) return E_INVALIDARG;
        // returnByValue asks for the value itself rather than a remote object reference, and
        // userGesture runs the script as if the user had acted.
        Json params = {
            {"expression", ToUtf8(script)}, {"returnByValue", true}, {"userGesture", true}};
        Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
        return Send("Runtime.evaluate", std::move(params),
                    [self, completed](HRESULT error, const Json& result) {
                        if (!completed) return;
                        if (FAILED(error)) {
                            completed(error, L"null");
                        } else if (!JsonMember(result, "exceptionDetails").is_null()) {
                            completed(kScriptError, L"null");
                        } else {
                            const std::wstring json =
                                ScriptResultJson(JsonMember(result, "result"));
                            // The text lives only for the call, so a completion that keeps it must
                            // copy it.
                            completed(S_OK, json.c_str());
                        }
                    });
    });
}

unsigned ViewImpl::CopyFlags() const { return ieEngineMarks_ ? kCopyIeEngineMarks : 0u; }

HRESULT ViewImpl::GetSettings(Settings** settings) {
    if (settings == nullptr) return E_POINTER;
    if (closed_) return kClosedError;
    *settings = new SettingsImpl(this);
    return S_OK;
}

HRESULT ViewImpl::AddWebResourceRequestedFilter(const wchar_t* uri, ResourceContext context) {
    return barrier::RunHr("View::AddWebResourceRequestedFilter", [&]() -> HRESULT {
        if (uri == nullptr) return E_INVALIDARG;
        // Filters are only recorded here; no protocol command is sent for them.
        filters_.push_back({uri, context});
        return S_OK;
    });
}

HRESULT ViewImpl::AddNavigationStarting(EventHandler<NavigationStartingArgs> h, EventToken* t) {
    // All five lists take their tokens from the one counter nextToken_, and RemoveEvent tries each
    // list in turn.
    return AddHandler(&navigationStarting_, std::move(h), t, &nextToken_);
}

HRESULT ViewImpl::AddNavigationCompleted(EventHandler<NavigationCompletedArgs> h, EventToken* t) {
    return AddHandler(&navigationCompleted_, std::move(h), t, &nextToken_);
}

HRESULT ViewImpl::AddNewWindowRequested(EventHandler<NewWindowRequestedArgs> h, EventToken* t) {
    return AddHandler(&newWindowRequested_, std::move(h), t, &nextToken_);
}

HRESULT ViewImpl::AddWebMessageReceived(EventHandler<WebMessageReceivedArgs> h, EventToken* t) {
    return AddHandler(&webMessageReceived_, std::move(h), t, &nextToken_);
}

HRESULT ViewImpl::AddWebResourceRequested(EventHandler<WebResourceRequestedArgs> h, EventToken* t) {
    return AddHandler(&webResourceRequested_, std::move(h), t, &nextToken_);
}

HRESULT ViewImpl::RemoveEvent(EventToken token) {
    const bool removed = navigationStarting_.Remove(token) || navigationCompleted_.Remove(token) ||
                         newWindowRequested_.Remove(token) || webMessageReceived_.Remove(token) ||
                         webResourceRequested_.Remove(token);
    // A token found in no list gives E_INVALIDARG.
    return removed ? S_OK : E_INVALIDARG;
}

HRESULT ViewImpl::CallDevToolsProtocolMethod(const wchar_t* method, const wchar_t* paramsJson,
                                             DevToolsCallCompleted completed) {
    return barrier::RunHr("View::CallDevToolsProtocolMethod", [&]() -> HRESULT {
        if (method == nullptr) return E_INVALIDARG;
        // Missing or empty params send an empty object; text that is not JSON is refused before
        // anything is sent.
        Json params = paramsJson != nullptr && *paramsJson != 0 ? ParseJson(ToUtf8(paramsJson))
                                                                : Json::object();
        if (params.is_discarded()) return E_INVALIDARG;
        return Send(
            ToUtf8(method), std::move(params), [completed](HRESULT error, const Json& result) {
                if (!completed) return;
                // A string result kept as its JSON text goes back in the shape the browser sent.
                const Json& raw = JsonMember(JsonMember(result, "result"), kRawStringMember);
                // Only type and value are rebuilt for such a result; the reply's other members do
                // not appear in the rebuilt text.
                const std::wstring json =
                    raw.is_string() ? L"{\"result\":{\"type\":\"string\",\"value\":" +
                                          WideJsonString(raw.get_ref<const std::string&>()) + L"}}"
                                    : DumpJson(result);
                completed(error, json.c_str());
            });
    });
}

void ViewImpl::RaiseNavigationCompleted(bool success, int status) {
    NavigationCompletedRecord args;
    args.success = success ? TRUE : FALSE;
    args.status = status;
    navigationCompleted_.Raise(closed_, args);
}

void ViewImpl::OnBindingCalled(const Json& params) {
    // Calls of other bindings are ignored, and so are all calls while web messages are off.
    if (JsonString(params, "name") != kBindingName || !webMessages_) return;
    // The payload is the page's JSON.stringify text; a string gives its text, and any other value,
    // or a payload that does not parse, is raised with isString false and no text.
    const Json message = ParseJson(JsonString(params, "payload"));
    WebMessageReceivedRecord args;
    args.isString = message.is_string();
    if (args.isString) args.text = FromUtf8(message.get<std::string>());
    webMessageReceived_.Raise(closed_, args);
}

void ViewImpl::OnPageEvent(const std::string& method, const Json& params) {
    if (closed_) return;
    if (method == "Fetch.requestPaused") {
        OnRequestPaused(params);
    } else if (method == "Runtime.bindingCalled") {
        OnBindingCalled(params);
    } else if (method == "Page.frameNavigated") {
        const Json& frame = JsonMember(params, "frame");
        // Only the main frame, which has no parentId, sets the source; frame navigations inside it
        // leave source_ unchanged.
        if (JsonMember(frame, "parentId").is_null()) source_ = FromUtf8(JsonString(frame, "url"));
    } else if (method == "Page.loadEventFired") {
        RaiseNavigationCompleted(true, 0);
    } else if (method == "Page.windowOpen") {
        OnWindowOpen(params);
    } else if (method == "Page.javascriptDialogOpening") {
        // Every JavaScript dialog is dismissed as if cancelled.
        Send("Page.handleJavaScriptDialog", {{"accept", false}});
    }
}

void ViewImpl::OnWindowOpen(const Json& params) {
    NewWindowRequestedRecord args;
    args.uri = FromUtf8(JsonString(params, "url"));
    newWindowRequested_.Raise(closed_, args);
    // A handler may have closed the view, so the popup queues are left alone when it did.
    if (closed_) return;
    // Requests and the windows they make pair up in order.
    if (!unclaimedPopups_.empty()) {
        const std::string targetId = unclaimedPopups_.front();
        unclaimedPopups_.pop_front();
        if (args.handled) connection().Call("Target.closeTarget", {{"targetId", targetId}}, "");
    } else {
        popupDecisions_.push_back(args.handled != FALSE);
    }
}

void ViewImpl::OnBrowserEvent(const std::string& method, const Json& params) {
    if (closed_ || (method != "Target.targetCreated" && method != "Target.targetInfoChanged"))
        return;
    const Json& info = JsonMember(params, "targetInfo");
    const std::string targetId = JsonString(info, "targetId");
    // Only page targets opened by this view's page count, and each id only once, so a
    // targetInfoChanged after targetCreated for the same page is ignored.
    if (targetId_.empty() || JsonString(info, "openerId") != targetId_ ||
        JsonString(info, "type") != "page" || !seenPopups_.insert(targetId).second)
        return;
    // No decision yet: the target waits in unclaimedPopups_ for its window.open event.
    if (popupDecisions_.empty()) return unclaimedPopups_.push_back(targetId);
    const bool close = popupDecisions_.front();
    popupDecisions_.pop_front();
    // A popup whose request a handler marked handled is closed in the browser.
    if (close) connection().Call("Target.closeTarget", {{"targetId", targetId}}, "");
}

}  // namespace pmb
