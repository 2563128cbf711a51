// Timing for the benchmark programs: a high-resolution clock and the best of several runs.
#pragma once

#include <windows.h>

namespace bench {

inline double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// The shortest of `repeats` runs: the run least disturbed by the rest of the machine.
template <typename F>
double Best(int repeats, F run) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const double start = Now();
        run();
        const double took = Now() - start;
        if (took < best) best = took;
    }
    return best;
}

}  // namespace bench
