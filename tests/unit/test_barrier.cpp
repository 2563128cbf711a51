// The exception barrier: whatever a body throws becomes the boundary's failure value, is counted
// and never unwinds into the caller.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/Barrier.h"

namespace {

// Each thrower pairs a label, printed with any failed expectation, with a body that throws when
// called.
struct Thrower {
    const char* what;
    std::function<void()> raise;
};

// The bodies cover a standard allocation failure, a standard runtime error, one thrown from inside
// a library call (at(3) on an empty string) and an int, which derives from no exception class.
const Thrower kThrowers[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }},
    {"runtime_error", [] { throw std::runtime_error("broken"); }},
    {"out_of_range from a container", [] { std::string().at(3); }},
    {"a non-standard type", [] { throw 42; }},
};

TEST(Barrier, EveryKindOfExceptionBecomesTheFailureValue) {
    for (const Thrower& t : kThrowers) {
        const long before = barrier::StoppedCount();
        const int value = barrier::Run("test", -7, [&]() -> int {
            t.raise();
            return 1;
        });
        EXPECT_EQ(value, -7) << t.what;
        EXPECT_EQ(barrier::StoppedCount(), before + 1) << t.what;

        // RunHr takes no fallback argument: a body that throws gives E_UNEXPECTED.
        EXPECT_EQ(barrier::RunHr("test", [&]() -> HRESULT {
                      t.raise();
                      return S_OK;
                  }),
                  E_UNEXPECTED)
            << t.what;

        bool after = false;
        barrier::Run("test", [&] {
            t.raise();
            after = true;
        });
        EXPECT_FALSE(after) << t.what;
        // Three guarded calls per thrower, each stopped once, so the count rises by three.
        EXPECT_EQ(barrier::StoppedCount(), before + 3) << t.what;
    }
}

TEST(Barrier, ABodyThatReturnsKeepsItsValueAndIsNotCounted) {
    const long before = barrier::StoppedCount();
    EXPECT_EQ(barrier::Run("test", 0, [] { return 5; }), 5);
    // S_FALSE shows that a success code other than S_OK also passes through unchanged.
    EXPECT_EQ(barrier::RunHr("test", [] { return S_FALSE; }), S_FALSE);
    int ran = 0;
    barrier::Run("test", [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(barrier::StoppedCount(), before);
}

}  // namespace
