// Handler lists of the layer's events, with tokens unique within one object.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "platform/Barrier.h"
#include "platform/browser/BrowserLayer.h"

namespace pmb {

template <typename Handler>
class HandlerList {
public:
    EventToken Add(Handler handler, int64_t* nextToken) {
        EventToken token{(*nextToken)++};
        handlers_.emplace_back(token.value, std::move(handler));
        return token;
    }
    bool Remove(EventToken token) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == token.value) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    // Calls the handlers of the moment in order. A handler may add or remove handlers (one
    // removed before its turn is not called), and it may close or release the owner: the caller
    // holds a reference to the owner for the whole call, and once `ownerClosed` holds no later
    // handler is called. An exception of a handler stops at that handler.
    template <typename... Args>
    void Raise(const bool& ownerClosed, Args&... args) {
        barrier::Run("event raising", [&] {
            std::vector<int64_t> tokens;
            tokens.reserve(handlers_.size());
            for (const auto& entry : handlers_) tokens.push_back(entry.first);
            for (int64_t token : tokens) {
                if (ownerClosed) return;
                barrier::Run("event handler", [&] {
                    // A copy: the handler may remove itself while it runs.
                    Handler handler = Find(token);
                    if (handler) handler(args...);
                });
            }
        });
    }
    bool empty() const { return handlers_.empty(); }

private:
    Handler Find(int64_t token) const {
        for (const auto& entry : handlers_)
            if (entry.first == token) return entry.second;
        return Handler();
    }

    std::vector<std::pair<int64_t, Handler>> handlers_;
};

// The body of every Add... method of the layer's objects.
template <typename Handler>
HRESULT AddHandler(HandlerList<Handler>* list, Handler handler, EventToken* token,
                   int64_t* nextToken) {
    if (token == nullptr) return E_POINTER;
    if (!handler) return E_INVALIDARG;
    *token = list->Add(std::move(handler), nextToken);
    return S_OK;
}

}  // namespace pmb
