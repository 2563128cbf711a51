// Handler lists of the layer's events, with tokens unique within one object.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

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
    // Calls each handler of the moment; one may add or remove handlers while it runs.
    template <typename... Args>
    void Raise(Args&... args) {
        auto copy = handlers_;
        for (auto& entry : copy) entry.second(args...);
    }
    bool empty() const { return handlers_.empty(); }

private:
    std::vector<std::pair<int64_t, Handler>> handlers_;
};

}  // namespace pmb
