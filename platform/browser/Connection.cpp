#include "platform/browser/Connection.h"

#include <vector>

#include "platform/browser/BrowserLayer.h"
#include "platform/browser/Controller.h"
#include "platform/browser/StringResult.h"

namespace pmb {

namespace {

constexpr UINT kIncomingMessage = kFirstLayerMessage + 0x1A0;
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

}  // namespace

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

std::unique_ptr<Connection> Connection::Open(unsigned short port, const std::string& path) {
    if (!RegisterSinkClass()) return nullptr;
    std::unique_ptr<Connection> connection(new Connection());
    if (!connection->socket_.Connect(port, path)) return nullptr;
    connection->window_ = CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          LayerModule(), nullptr);
    if (connection->window_ == nullptr) return nullptr;
    SetWindowLongPtrW(connection->window_, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(connection.get()));
    connection->reader_ = CreateThread(nullptr, 0, ReaderMain, connection.get(), 0, nullptr);
    if (connection->reader_ == nullptr) return nullptr;
    return connection;
}

Connection::~Connection() {
    for (DispatchFrame* frame = frames_; frame != nullptr; frame = frame->outer)
        frame->destroyed = true;
    socket_.Shutdown();
    if (reader_ != nullptr) {
        WaitForSingleObject(reader_, INFINITE);
        CloseHandle(reader_);
    }
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

DWORD WINAPI Connection::ReaderMain(void* self) {
    static_cast<Connection*>(self)->ReadUntilEnd();
    return 0;
}

void Connection::ReadUntilEnd() {
    std::string text;
    while (socket_.ReceiveText(&text)) {
        Incoming item;
        if (!SplitStringResult(text, &item.message)) item.message = ParseJson(text);
        if (item.message.is_object()) Enqueue(std::move(item));
    }
    Incoming end;
    end.ended = true;
    Enqueue(std::move(end));
}

void Connection::Enqueue(Incoming item) {
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(item));
    }
    PostMessageW(window_, kIncomingMessage, 0, 0);
}

void Connection::Post(std::function<void()> task) {
    Incoming item;
    item.task = std::move(task);
    Enqueue(std::move(item));
}

LRESULT CALLBACK Connection::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Connection*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kIncomingMessage && self != nullptr) {
        self->DrainQueue();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Connection::DrainQueue() {
    // One item at a time: a handler may pump messages and come back here.
    DispatchFrame frame;
    frame.outer = frames_;
    frames_ = &frame;
    for (;;) {
        Incoming item;
        {
            std::lock_guard<std::mutex> lock(queueLock_);
            if (queue_.empty()) break;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!Dispatch(item, frame)) return;
    }
    frames_ = frame.outer;
}

bool Connection::Dispatch(Incoming& item, DispatchFrame& frame) {
    if (item.task) {
        // What the task holds may own this connection: it goes before the frame is read.
        std::function<void()> task = std::move(item.task);
        task();
        task = nullptr;
        return !frame.destroyed;
    }
    if (item.ended) {
        OnEnded(frame);
        return !frame.destroyed;
    }
    const Json& message = item.message;
    const Json& id = JsonMember(message, "id");
    if (id.is_number()) {
        auto it = pending_.find(id.get<int64_t>());
        if (it == pending_.end()) return true;
        Reply reply = std::move(it->second.reply);
        pending_.erase(it);
        const Json& error = JsonMember(message, "error");
        if (reply)
            reply(error.is_null() ? S_OK : kProtocolError,
                  error.is_null() ? JsonMember(message, "result") : error);
        // The reply may hold the last reference to the view, and so to this connection.
        reply = nullptr;
        return !frame.destroyed;
    }
    const std::string method = JsonString(message, "method");
    const std::string session = JsonString(message, "sessionId");
    const Json& params = JsonMember(message, "params");
    // A sink may remove itself or others while it runs: look each one up again.
    std::vector<int> targets;
    for (auto& [sinkId, sink] : sinks_)
        if (sink.first == session) targets.push_back(sinkId);
    for (int sinkId : targets) {
        auto it = sinks_.find(sinkId);
        if (it == sinks_.end()) continue;
        EventSink sink = it->second.second;
        sink(method, params);
        sink = nullptr;
        if (frame.destroyed) return false;
    }
    return true;
}

void Connection::OnEnded(DispatchFrame& frame) {
    gone_ = true;
    readerEnded_ = true;
    // Taken one at a time, each released before the frame is read: a reply may hold the last
    // reference to this connection, and the rest must then go uncalled.
    while (!pending_.empty()) {
        Reply reply = std::move(pending_.begin()->second.reply);
        pending_.erase(pending_.begin());
        if (reply) reply(kBrowserGone, kNull);
        reply = nullptr;
        if (frame.destroyed) return;
    }
    while (!goneSinks_.empty()) {
        std::function<void()> sink = std::move(goneSinks_.begin()->second);
        goneSinks_.erase(goneSinks_.begin());
        sink();
        sink = nullptr;
        if (frame.destroyed) return;
    }
}

HRESULT Connection::Call(const std::string& method, Json params, const std::string& sessionId,
                         Reply reply, const void* owner) {
    if (gone_) return kBrowserGone;
    Json message = {{"id", nextId_}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!socket_.SendText(text)) {
        gone_ = true;
        return kBrowserGone;
    }
    pending_[nextId_++] = {owner, std::move(reply)};
    return S_OK;
}

void Connection::DropReplies(const void* owner) {
    if (owner == nullptr) return;
    // Moved out first: a dropped reply may release what calls back into this connection.
    std::vector<Reply> dropped;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        dropped.push_back(std::move(it->second.reply));
        it = pending_.erase(it);
    }
}

HRESULT Connection::CallAndWait(const std::string& method, Json params,
                                const std::string& sessionId, DWORD timeoutMs, Json* result) {
    const int64_t callId = nextId_;
    bool done = false;
    HRESULT outcome = E_PENDING;
    HRESULT hr = Call(method, std::move(params), sessionId, [&](HRESULT error, const Json& value) {
        done = true;
        outcome = error;
        if (result != nullptr) *result = value;
    });
    if (FAILED(hr)) return hr;
    // A handler run during the wait may destroy this connection, and its replies with it.
    DispatchFrame frame;
    frame.outer = frames_;
    frames_ = &frame;
    const bool answered = WaitUntil([&done] { return done; }, timeoutMs);
    if (frame.destroyed) return done ? outcome : kBrowserGone;
    frames_ = frame.outer;
    if (!answered) {
        // The reply may still come; it must not write into this frame any more.
        auto it = pending_.find(callId);
        if (it != pending_.end()) it->second.reply = nullptr;
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    return outcome;
}

bool Connection::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // A handler run from here may destroy this connection: the wait then ends at once.
    DispatchFrame frame;
    frame.outer = frames_;
    frames_ = &frame;
    const DWORD start = GetTickCount();
    bool met = true;
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            met = false;
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_POSTMESSAGE);
        MSG msg;
        while (!done() &&
               PeekMessageW(&msg, window_, kIncomingMessage, kIncomingMessage, PM_REMOVE)) {
            DispatchMessageW(&msg);
            if (frame.destroyed) return done();
        }
    }
    frames_ = frame.outer;
    return met;
}

int Connection::AddEventSink(const std::string& sessionId, EventSink sink) {
    sinks_[nextSink_] = {sessionId, std::move(sink)};
    return nextSink_++;
}

void Connection::RemoveEventSink(int id) { sinks_.erase(id); }

int Connection::AddGoneSink(std::function<void()> sink) {
    goneSinks_[nextSink_] = std::move(sink);
    return nextSink_++;
}

void Connection::RemoveGoneSink(int id) { goneSinks_.erase(id); }

bool Connection::WaitForEnd(DWORD timeoutMs) {
    if (reader_ == nullptr) return true;
    return WaitForSingleObject(reader_, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace pmb
