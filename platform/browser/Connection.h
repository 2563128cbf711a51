// One DevTools protocol connection to a browser, over the browser's protocol pipe. A reader
// thread of its own splits what the browser sends into messages and hands each to the thread it
// belongs to: a reply to the thread that made the call, an event to every thread with a sink for
// its session. Each thread that uses the connection gets a hidden message-only window, and its
// replies, events and posted tasks run from that window's messages, also inside loops that pump
// only the layer's message range. The tables are safe to use from any thread; a handler always
// runs on the thread that registered it.
//
// When the browser goes away (or sends a message longer than the pipe's limit) every pending
// reply fails with kBrowserGone on its own thread and later calls fail at once. Destroying the
// connection never waits: it ends the command direction of the pipe, so the browser ends, and
// the reader thread ends by itself when the browser's side closes.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/browser/BrowserPipe.h"
#include "platform/browser/Json.h"

namespace pmb {

// The error of every call on a browser that has gone away.
inline const HRESULT kBrowserGone = HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED);
// The error of a call that the browser answered with a protocol error.
inline const HRESULT kProtocolError = E_FAIL;

class Connection {
public:
    using Reply = std::function<void(HRESULT error, const Json& result)>;
    using EventSink = std::function<void(const std::string& method, const Json& params)>;

    // Starts reading the pipe; null when no reader thread can be made.
    static std::unique_ptr<Connection> Open(std::unique_ptr<BrowserPipe> pipe);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a command (to a page session when sessionId is not empty). The reply runs later on
    // the calling thread. Fails at once, without calling reply, when the browser is gone. A
    // reply that names an owner is dropped uncalled once DropReplies(owner) ran on this thread.
    HRESULT Call(const std::string& method, Json params, const std::string& sessionId,
                 Reply reply = nullptr, const void* owner = nullptr);
    // Forgets this thread's replies of an owner that is going away: their answers, when they
    // come, are dropped like answers nobody asked for.
    void DropReplies(const void* owner);
    // Dispatches only this connection's messages of this thread until `done` holds; false on
    // time-out or when the connection was destroyed meanwhile.
    bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Runs a task later on this thread, from the same queue as replies and events.
    void Post(std::function<void()> task);
    // Events of one session ("" = the browser's own) for this thread, until removed (on this
    // thread).
    int AddEventSink(const std::string& sessionId, EventSink sink);
    void RemoveEventSink(int id);
    bool IsGone() const;
    // Ends the command direction now: the browser reads the end of its commands and exits.
    void Close();

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    struct Link;
    struct Endpoint;

private:
    explicit Connection(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    // This thread's endpoint, made on first use; null when its window cannot be made.
    std::shared_ptr<Endpoint> Here();

    std::shared_ptr<Link> link_;
};

// Typed reads of protocol values that never throw.
std::string JsonString(const Json& object, const char* key);
int64_t JsonInt(const Json& object, const char* key, int64_t fallback = 0);
double JsonDouble(const Json& object, const char* key, double fallback = 0);
bool JsonBool(const Json& object, const char* key);
const Json& JsonMember(const Json& object, const char* key);

}  // namespace pmb
