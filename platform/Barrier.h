// The exception barrier. Code the host or the browser calls into (exports, slots, the engine
// table, COM methods, window procedures, callbacks, thread entries) runs its body through
// Barrier: an exception that would otherwise unwind into a caller that knows nothing of C++
// (and end the host process) becomes that boundary's failure value and one debug-output line.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <new>
#include <stdio.h>
#include <type_traits>
#include <utility>

namespace barrier {

// How many exceptions this module's barriers stopped; tests read it.
inline std::atomic<long> g_stopped{0};

inline long StoppedCount() { return g_stopped.load(); }

// One line on the debugger's output: which boundary stopped what. Never throws.
inline void NoteStopped(const char* boundary, const char* what) noexcept {
    ++g_stopped;
    char line[512];
    _snprintf_s(line, sizeof(line), _TRUNCATE, "PmHtmlEdit: exception stopped at %s: %s\n",
                boundary != nullptr ? boundary : "?", what != nullptr ? what : "?");
    OutputDebugStringA(line);
}

// Runs body; an exception becomes `failure`. For a body that returns nothing, pass no failure.
template <typename R, typename Body>
R Run(const char* boundary, R failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        NoteStopped(boundary, "out of memory");
    } catch (const std::exception& e) {
        NoteStopped(boundary, e.what());
    } catch (...) {
        NoteStopped(boundary, "unknown exception");
    }
    return failure;
}

template <typename Body>
void Run(const char* boundary, Body&& body) noexcept {
    Run(boundary, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

// The usual failure values of each kind of boundary.
template <typename Body>
HRESULT RunHr(const char* boundary, Body&& body) noexcept {
    return Run(boundary, static_cast<HRESULT>(E_UNEXPECTED), std::forward<Body>(body));
}

}  // namespace barrier
