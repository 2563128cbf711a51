// The campaign's random numbers and its budget. Every case draws from its own generator, seeded
// from the run's seed, the target's name and the case number, so that a case reproduces on its
// own whatever ran before it.
#pragma once

#include <stdint.h>

#include <string>

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // splitmix64: small, fast, and every seed gives a full-quality stream.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 when n is 0).
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Percent(int p) { return Below(100) < p; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t state_;
};

// PMH_FUZZ_SEED, or a fixed seed so that a run in CI fails the same way on every machine.
uint64_t FuzzSeed();
// PMH_FUZZ_SECONDS (the whole campaign), 60 when unset.
double FuzzSeconds();
// The seed of case number index of a target.
uint64_t CaseSeed(const std::string& target, uint64_t index);
