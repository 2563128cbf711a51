// The page of one controller: a page target of the browser with its own flattened session. It
// serves documents itself so mail content never runs script, raises the navigation, message,
// new-window and resource events on the UI thread, and answers the browser after each handler.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/BrowserProcess.h"
#include "platform/browser/Events.h"
#include "platform/browser/RefCounted.h"

namespace pmb {

class ViewImpl : public RefCounted<View> {
public:
    explicit ViewImpl(std::shared_ptr<BrowserProcess> browser);

    // Creates the page and its session; `ready` runs on this thread when it is usable.
    HRESULT Start(std::function<void(HRESULT)> ready);
    // Ends the page; later calls fail.
    void Close();
    // A command on this page's session (input, emulation, screencast).
    HRESULT Send(const std::string& method, Json params, Connection::Reply reply = nullptr);
    bool IsUsable() const { return !closed_ && !browser_->connection().IsGone(); }
    Connection& connection() { return browser_->connection(); }
    void ApplySetting(const std::string& name, bool value);
    const std::string& sessionId() const { return sessionId_; }
    // The flags of the system clipboard's copies of this page (ClipboardBridge.h).
    void SetIeEngineMarks(bool on) { ieEngineMarks_ = on; }
    unsigned CopyFlags() const;

    HRESULT Navigate(const wchar_t* uri) override;
    HRESULT GetSource(std::wstring* uri) override;
    HRESULT ExecuteScript(const wchar_t* script, ExecuteScriptCompleted completed) override;
    HRESULT GetSettings(Settings** settings) override;
    HRESULT AddWebResourceRequestedFilter(const wchar_t* uri, ResourceContext context) override;
    HRESULT AddNavigationStarting(EventHandler<NavigationStartingArgs> h, EventToken* t) override;
    HRESULT AddNavigationCompleted(EventHandler<NavigationCompletedArgs> h, EventToken* t) override;
    HRESULT AddNewWindowRequested(EventHandler<NewWindowRequestedArgs> h, EventToken* t) override;
    HRESULT AddWebMessageReceived(EventHandler<WebMessageReceivedArgs> h, EventToken* t) override;
    HRESULT AddWebResourceRequested(EventHandler<WebResourceRequestedArgs> h,
                                    EventToken* t) override;
    HRESULT RemoveEvent(EventToken token) override;
    HRESULT CallDevToolsProtocolMethod(const wchar_t* method, const wchar_t* paramsJson,
                                       DevToolsCallCompleted completed) override;

private:
    bool ieEngineMarks_ = false;
    struct Filter {
        std::wstring pattern;
        ResourceContext context;
    };

    ~ViewImpl() override;
    HRESULT Usable() const;
    Connection::EventSink Sink(void (ViewImpl::*member)(const std::string&, const Json&));
    void OnSparePage(HRESULT error, const std::string& target, const std::string& session,
                     const std::function<void(HRESULT)>& ready);
    HRESULT CreatePage(std::function<void(HRESULT)> ready);
    void AttachPage(std::function<void(HRESULT)> ready);
    void SetUpSession(const std::string& sessionId, std::function<void(HRESULT)> ready);
    void EndLatePage(const std::function<void(HRESULT)>& ready);
    void OnPageEvent(const std::string& method, const Json& params);
    void OnWindowOpen(const Json& params);
    void OnBrowserEvent(const std::string& method, const Json& params);
    void OnRequestPaused(const Json& params);
    bool OfferToFilters(const std::string& requestId, const std::wstring& url,
                        ResourceContext context);
    void ServeDocument(const std::string& requestId, const std::string& url);
    void ServeFetchedDocument(const Json& params);
    void OnNavigationRefused(const std::wstring& url);
    void RaiseNavigationCompleted(bool success, int status);
    void OnBindingCalled(const Json& params);

    std::shared_ptr<BrowserProcess> browser_;
    std::string targetId_;
    std::string sessionId_;
    int pageSink_ = 0;
    int browserSink_ = 0;
    bool closed_ = false;
    bool webMessages_ = true;
    bool refusedNavigation_ = false;
    std::wstring source_ = L"about:blank";
    std::vector<Filter> filters_;
    // Windows the page opened, paired in order with the application's decisions.
    std::deque<std::string> unclaimedPopups_;
    std::deque<bool> popupDecisions_;
    std::set<std::string> seenPopups_;
    int64_t nextToken_ = 1;
    HandlerList<EventHandler<NavigationStartingArgs>> navigationStarting_;
    HandlerList<EventHandler<NavigationCompletedArgs>> navigationCompleted_;
    HandlerList<EventHandler<NewWindowRequestedArgs>> newWindowRequested_;
    HandlerList<EventHandler<WebMessageReceivedArgs>> webMessageReceived_;
    HandlerList<EventHandler<WebResourceRequestedArgs>> webResourceRequested_;
};

// A reply whose body runs behind the exception barrier: replies run from the connection's
// dispatch, which knows nothing of exceptions.
Connection::Reply Guarded(const char* boundary, Connection::Reply reply);

// File and URL helpers of the view.
std::wstring BrowserUrlOf(const std::wstring& uri);
bool WildcardMatch(const wchar_t* pattern, const wchar_t* text);
ResourceContext ResourceContextOf(const std::string& resourceType);
std::string Base64(const std::string& bytes);

}  // namespace pmb
