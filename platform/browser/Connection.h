// One DevTools protocol connection to a browser. A reader thread parses what the browser sends
// and posts it to a hidden window of the thread that opened the connection, so every reply,
// event and posted task runs on that thread, also inside loops that pump only the layer's
// message range. When the browser goes away every pending reply fails and later calls fail at
// once.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/browser/Json.h"
#include "platform/browser/WebSocket.h"

namespace pmb {

// The error of every call on a browser that has gone away.
inline const HRESULT kBrowserGone = HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED);
// The error of a call that the browser answered with a protocol error.
inline const HRESULT kProtocolError = E_FAIL;

class Connection {
public:
    using Reply = std::function<void(HRESULT error, const Json& result)>;
    using EventSink = std::function<void(const std::string& method, const Json& params)>;

    // Connects to the browser's endpoint; null when it cannot.
    static std::unique_ptr<Connection> Open(unsigned short port, const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a command (to a page session when sessionId is not empty). The reply runs later on
    // this thread. Fails at once, without calling reply, when the browser is gone. A reply that
    // names an owner is dropped uncalled once DropReplies(owner) ran.
    HRESULT Call(const std::string& method, Json params, const std::string& sessionId,
                 Reply reply = nullptr, const void* owner = nullptr);
    // Forgets the replies of an owner that is going away: their answers, when they come, are
    // dropped like answers nobody asked for.
    void DropReplies(const void* owner);
    // Sends a command and waits for its reply, dispatching only this connection's messages.
    HRESULT CallAndWait(const std::string& method, Json params, const std::string& sessionId,
                        DWORD timeoutMs, Json* result);
    // Dispatches only this connection's messages until `done` holds; false on time-out.
    bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Runs a task later on this thread, from the same queue as replies and events.
    void Post(std::function<void()> task);
    // Events of one session ("" = the browser's own), until removed.
    int AddEventSink(const std::string& sessionId, EventSink sink);
    void RemoveEventSink(int id);
    // Called once when the browser goes away.
    int AddGoneSink(std::function<void()> sink);
    void RemoveGoneSink(int id);
    bool IsGone() const { return gone_; }
    // Waits until the browser closes the connection (after Browser.close); false on time-out.
    bool WaitForEnd(DWORD timeoutMs);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Dispatch frames on the stack, so a handler that destroys this connection stops them. A
    // handler may also hold the last reference to this connection's owner, so every handler is
    // released before its frame is looked at.
    struct DispatchFrame {
        bool destroyed = false;
        DispatchFrame* outer = nullptr;
    };

    struct PendingReply {
        const void* owner = nullptr;
        Reply reply;
    };

    struct Incoming {
        Json message;
        std::function<void()> task;
        bool ended = false;
    };

    Connection() = default;
    static DWORD WINAPI ReaderMain(void* self);
    void ReadUntilEnd();
    void Enqueue(Incoming item);
    void DrainQueue();
    // False when the connection was destroyed while dispatching.
    bool Dispatch(Incoming& item, DispatchFrame& frame);
    void OnEnded(DispatchFrame& frame);

    WebSocket socket_;
    DispatchFrame* frames_ = nullptr;
    HWND window_ = nullptr;
    HANDLE reader_ = nullptr;
    std::mutex queueLock_;
    std::deque<Incoming> queue_;
    bool gone_ = false;
    bool readerEnded_ = false;  // the reader's end was dispatched
    int64_t nextId_ = 1;
    int nextSink_ = 1;
    std::map<int64_t, PendingReply> pending_;
    std::map<int, std::pair<std::string, EventSink>> sinks_;
    std::map<int, std::function<void()>> goneSinks_;
};

// Typed reads of protocol values that never throw.
std::string JsonString(const Json& object, const char* key);
int64_t JsonInt(const Json& object, const char* key, int64_t fallback = 0);
double JsonDouble(const Json& object, const char* key, double fallback = 0);
bool JsonBool(const Json& object, const char* key);
const Json& JsonMember(const Json& object, const char* key);

}  // namespace pmb
