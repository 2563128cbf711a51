#include "platform/browser/Connection.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Barrier.h"
#include "platform/browser/BrowserLayer.h"
#include "platform/browser/Controller.h"
#include "platform/browser/StringResult.h"

namespace pmb {

namespace {

constexpr UINT kIncomingMessage = kFirstLayerMessage + 0x1A0;
// The connection went away: the window drops what it still holds and goes.
constexpr UINT kRetireMessage = kFirstLayerMessage + 0x1A1;
constexpr wchar_t kSinkClass[] = L"PmbProtocolSink";

bool RegisterSinkClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Connection::WindowProc;
        // Registered for the module that holds this copy of the layer: the editor library and
        // the engine library each carry one, and each copy's windows must reach its own procedure.
        wc.hInstance = LayerModule();
        wc.lpszClassName = kSinkClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

const Json kNull;

struct Incoming {
    std::shared_ptr<const Json> message;  // shared by the threads an event goes to
    std::function<void()> task;
    bool ended = false;
};

struct PendingReply {
    const void* owner = nullptr;
    Connection::Reply reply;
};

}  // namespace

// What one thread sees of the connection. The queue is filled by the reader (and by Post) and
// emptied on the thread; the tables are only ever touched on the thread.
struct Connection::Endpoint {
    DWORD thread = 0;
    HWND window = nullptr;
    std::atomic<bool> retired{false};
    std::mutex queueLock;
    std::deque<Incoming> queue;
    std::map<int64_t, PendingReply> pending;
    std::map<int, std::pair<std::string, EventSink>> sinks;

    void Push(Incoming item) {
        {
            std::lock_guard<std::mutex> lock(queueLock);
            queue.push_back(std::move(item));
        }
        PostMessageW(window, kIncomingMessage, 0, 0);
    }
    bool Pop(Incoming* item) {
        std::lock_guard<std::mutex> lock(queueLock);
        if (queue.empty()) return false;
        *item = std::move(queue.front());
        queue.pop_front();
        return true;
    }
    // Drops everything the thread's handlers held; runs on the thread.
    void DropAll() {
        std::deque<Incoming> items;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            items.swap(queue);
        }
        auto replies = std::move(pending);
        auto eventSinks = std::move(sinks);
        pending.clear();
        sinks.clear();
    }
    void Drain();
    // False when the endpoint was retired by the handler.
    bool Dispatch(Incoming& item);
};

// What the reader thread shares with the connection: the pipe and the routing tables.
struct Connection::Link {
    std::unique_ptr<BrowserPipe> pipe;
    std::atomic<bool> gone{false};
    std::atomic<bool> closed{false};
    std::atomic<int> nextSink{1};
    std::mutex lock;
    int64_t nextId = 1;
    std::map<int64_t, std::shared_ptr<Endpoint>> replyTo;
    std::map<std::string, std::map<DWORD, int>> sinkThreads;
    std::map<DWORD, std::shared_ptr<Endpoint>> endpoints;

    void ReadUntilEnd();
    void Route(Json message);
    void End();
};

std::string JsonString(const Json& object, const char* key) {
    const Json& value = JsonMember(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

int64_t JsonInt(const Json& object, const char* key, int64_t fallback) {
    const Json& value = JsonMember(object, key);
    return value.is_number() ? value.get<int64_t>() : fallback;
}

double JsonDouble(const Json& object, const char* key, double fallback) {
    const Json& value = JsonMember(object, key);
    return value.is_number() ? value.get<double>() : fallback;
}

bool JsonBool(const Json& object, const char* key) {
    const Json& value = JsonMember(object, key);
    return value.is_boolean() && value.get<bool>();
}

const Json& JsonMember(const Json& object, const char* key) {
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

namespace {

DWORD WINAPI ReaderMain(void* start) {
    std::shared_ptr<Connection::Link> link(
        std::move(*static_cast<std::shared_ptr<Connection::Link>*>(start)));
    delete static_cast<std::shared_ptr<Connection::Link>*>(start);
    barrier::Run("browser pipe reader", [&] { link->ReadUntilEnd(); });
    // However the reading ended, every thread learns that the browser is gone.
    barrier::Run("browser pipe end", [&] { link->End(); });
    return 0;
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(std::unique_ptr<BrowserPipe> pipe) {
    if (!pipe || !RegisterSinkClass()) return nullptr;
    auto link = std::make_shared<Link>();
    link->pipe = std::move(pipe);
    auto* start = new std::shared_ptr<Link>(link);
    // The reader is never joined: it ends when the browser's side of the pipe closes, and what
    // it uses stays alive through its own reference.
    HANDLE reader = CreateThread(nullptr, 0, ReaderMain, start, 0, nullptr);
    if (reader == nullptr) {
        delete start;
        return nullptr;
    }
    CloseHandle(reader);
    return std::unique_ptr<Connection>(new Connection(std::move(link)));
}

Connection::~Connection() {
    Close();
    std::vector<std::shared_ptr<Endpoint>> endpoints;
    {
        std::lock_guard<std::mutex> lock(link_->lock);
        link_->closed = true;
        for (auto& [thread, endpoint] : link_->endpoints) endpoints.push_back(endpoint);
        link_->endpoints.clear();
        link_->replyTo.clear();
        link_->sinkThreads.clear();
    }
    const DWORD me = GetCurrentThreadId();
    for (auto& endpoint : endpoints) {
        endpoint->retired = true;
        // Another thread's handlers are released on that thread, from its own window.
        if (endpoint->thread == me) endpoint->DropAll();
        PostMessageW(endpoint->window, kRetireMessage, 0, 0);
    }
}

void Connection::Close() {
    if (link_->pipe) link_->pipe->CloseSending();
}

bool Connection::IsGone() const { return link_->gone || link_->closed; }

void Connection::Link::ReadUntilEnd() {
    std::string text;
    for (;;) {
        const BrowserPipe::Read read = pipe->Receive(&text);
        if (read == BrowserPipe::Read::kEnded) return;
        if (read == BrowserPipe::Read::kTooLong) {
            // Nothing sane sends that much in one message: the browser is treated as gone, and
            // the closed pipe ends it.
            OutputDebugStringA("pm_browser: a message from the browser exceeded the limit\n");
            pipe->Abandon();
            return;
        }
        Json message;
        if (!SplitStringResult(text, &message)) message = ParseJson(text);
        text.clear();
        text.shrink_to_fit();
        if (message.is_object()) Route(std::move(message));
    }
}

void Connection::Link::Route(Json message) {
    std::vector<std::shared_ptr<Endpoint>> targets;
    const Json& id = JsonMember(message, "id");
    {
        std::lock_guard<std::mutex> guard(lock);
        if (id.is_number()) {
            auto it = replyTo.find(id.get<int64_t>());
            if (it == replyTo.end()) return;
            targets.push_back(std::move(it->second));
            replyTo.erase(it);
        } else {
            auto it = sinkThreads.find(JsonString(message, "sessionId"));
            if (it == sinkThreads.end()) return;
            for (auto& [thread, count] : it->second) {
                auto endpoint = endpoints.find(thread);
                if (count > 0 && endpoint != endpoints.end()) targets.push_back(endpoint->second);
            }
        }
    }
    auto shared = std::make_shared<const Json>(std::move(message));
    for (auto& endpoint : targets) {
        Incoming item;
        item.message = shared;
        endpoint->Push(std::move(item));
    }
}

void Connection::Link::End() {
    std::vector<std::shared_ptr<Endpoint>> targets;
    {
        std::lock_guard<std::mutex> guard(lock);
        gone = true;
        replyTo.clear();
        for (auto& [thread, endpoint] : endpoints) targets.push_back(endpoint);
    }
    for (auto& endpoint : targets) {
        Incoming item;
        item.ended = true;
        endpoint->Push(std::move(item));
    }
}

std::shared_ptr<Connection::Endpoint> Connection::Here() {
    const DWORD me = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(link_->lock);
        auto it = link_->endpoints.find(me);
        // A window that is gone belonged to an ended thread whose id came round again.
        if (it != link_->endpoints.end() && IsWindow(it->second->window)) return it->second;
    }
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->thread = me;
    endpoint->window = CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       LayerModule(), nullptr);
    if (endpoint->window == nullptr) return nullptr;
    // The window keeps its endpoint until it is destroyed.
    SetWindowLongPtrW(endpoint->window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new std::shared_ptr<Endpoint>(endpoint)));
    std::shared_ptr<Endpoint> replaced;
    {
        std::lock_guard<std::mutex> lock(link_->lock);
        replaced = std::move(link_->endpoints[me]);
        link_->endpoints[me] = endpoint;
        // A browser already gone tells the new thread at once.
        if (link_->gone) {
            Incoming item;
            item.ended = true;
            endpoint->Push(std::move(item));
        }
    }
    if (replaced) replaced->DropAll();
    return endpoint;
}

HRESULT Connection::Call(const std::string& method, Json params, const std::string& sessionId,
                         Reply reply, const void* owner) {
    if (IsGone()) return kBrowserGone;
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    int64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(link_->lock);
        if (link_->gone || link_->closed) return kBrowserGone;
        id = link_->nextId++;
        link_->replyTo[id] = endpoint;
    }
    Json message = {{"id", id}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Entered before the command goes: its reply is dispatched on this thread, after this.
    endpoint->pending[id] = {owner, std::move(reply)};
    if (!link_->pipe->Send(text)) {
        endpoint->pending.erase(id);
        std::lock_guard<std::mutex> lock(link_->lock);
        link_->replyTo.erase(id);
        return kBrowserGone;
    }
    return S_OK;
}

void Connection::DropReplies(const void* owner) {
    if (owner == nullptr) return;
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return;
    // Moved out first: a dropped reply may release what calls back into this connection.
    std::vector<Reply> dropped;
    for (auto it = endpoint->pending.begin(); it != endpoint->pending.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        dropped.push_back(std::move(it->second.reply));
        it = endpoint->pending.erase(it);
    }
}

void Connection::Post(std::function<void()> task) {
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return;
    Incoming item;
    item.task = std::move(task);
    endpoint->Push(std::move(item));
}

int Connection::AddEventSink(const std::string& sessionId, EventSink sink) {
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return 0;
    const int id = link_->nextSink++;
    endpoint->sinks[id] = {sessionId, std::move(sink)};
    std::lock_guard<std::mutex> lock(link_->lock);
    ++link_->sinkThreads[sessionId][endpoint->thread];
    return id;
}

void Connection::RemoveEventSink(int id) {
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return;
    auto it = endpoint->sinks.find(id);
    if (it == endpoint->sinks.end()) return;
    const std::string session = it->second.first;
    EventSink removed = std::move(it->second.second);
    endpoint->sinks.erase(it);
    std::lock_guard<std::mutex> lock(link_->lock);
    auto threads = link_->sinkThreads.find(session);
    if (threads == link_->sinkThreads.end()) return;
    if (--threads->second[endpoint->thread] <= 0) threads->second.erase(endpoint->thread);
    if (threads->second.empty()) link_->sinkThreads.erase(threads);
}

bool Connection::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    std::shared_ptr<Endpoint> endpoint = Here();
    if (!endpoint) return done();
    const DWORD start = GetTickCount();
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs || endpoint->retired) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_POSTMESSAGE);
        MSG msg;
        while (!done() && PeekMessageW(&msg, endpoint->window, kIncomingMessage, kIncomingMessage,
                                       PM_REMOVE)) {
            DispatchMessageW(&msg);
            // A handler may have destroyed this connection: nothing of it is touched any more.
            if (endpoint->retired) return done();
        }
    }
    return true;
}

LRESULT CALLBACK Connection::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("browser protocol window", LRESULT{0}, [&]() -> LRESULT {
        auto* holder =
            reinterpret_cast<std::shared_ptr<Endpoint>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (holder != nullptr) {
            // Kept alive for the call: a handler may drop every other reference to it.
            std::shared_ptr<Endpoint> endpoint = *holder;
            if (message == kIncomingMessage) {
                endpoint->Drain();
                return 0;
            }
            if (message == kRetireMessage) {
                endpoint->DropAll();
                DestroyWindow(window);
                return 0;
            }
            if (message == WM_NCDESTROY) {
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                delete holder;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

void Connection::Endpoint::Drain() {
    // One item at a time: a handler may pump messages and come back here.
    for (;;) {
        if (retired) return DropAll();
        Incoming item;
        if (!Pop(&item)) return;
        const bool go =
            barrier::Run("browser protocol handler", false, [&] { return Dispatch(item); });
        if (!go) return DropAll();
    }
}

bool Connection::Endpoint::Dispatch(Incoming& item) {
    if (item.task) {
        // What the task holds may own the connection: it goes before anything is looked at.
        std::function<void()> task = std::move(item.task);
        task();
        task = nullptr;
        return !retired;
    }
    if (item.ended) {
        // Taken one at a time, each released before going on: a reply may hold the last
        // reference to the connection, and the rest must then go uncalled.
        while (!pending.empty() && !retired) {
            Reply reply = std::move(pending.begin()->second.reply);
            pending.erase(pending.begin());
            if (reply) reply(kBrowserGone, kNull);
            reply = nullptr;
        }
        return !retired;
    }
    const Json& message = *item.message;
    const Json& id = JsonMember(message, "id");
    if (id.is_number()) {
        auto it = pending.find(id.get<int64_t>());
        if (it == pending.end()) return true;
        Reply reply = std::move(it->second.reply);
        pending.erase(it);
        const Json& error = JsonMember(message, "error");
        if (reply)
            reply(error.is_null() ? S_OK : kProtocolError,
                  error.is_null() ? JsonMember(message, "result") : error);
        // The reply may hold the last reference to the view, and so to the connection.
        reply = nullptr;
        return !retired;
    }
    const std::string method = JsonString(message, "method");
    const std::string session = JsonString(message, "sessionId");
    const Json& params = JsonMember(message, "params");
    // A sink may remove itself or others while it runs: look each one up again.
    std::vector<int> targets;
    for (auto& [sinkId, sink] : sinks)
        if (sink.first == session) targets.push_back(sinkId);
    for (int sinkId : targets) {
        auto it = sinks.find(sinkId);
        if (it == sinks.end()) continue;
        EventSink sink = it->second.second;
        sink(method, params);
        sink = nullptr;
        if (retired) return false;
    }
    return true;
}

}  // namespace pmb
