/*
 * Reads the run's seed and budget from the environment, with fixed fallbacks, and hashes seed,
 * target name and case index into a case seed.
 */
#include "FuzzRandom.h"

#include <stdlib.h>

uint64_t FuzzSeed() {
    const char* text = getenv("PMH_FUZZ_SEED");
    // Base 0 accepts decimal, hex or octal.
    return text && *text ? strtoull(text, nullptr, 0) : 0x504D48u;
}

double FuzzSeconds() {
    const char* text = getenv("PMH_FUZZ_SECONDS");
    const double seconds = text && *text ? strtod(text, nullptr) : 0.0;
    return seconds > 0 ? seconds : 60.0;
}

uint64_t CaseSeed(const std::string& target, uint64_t index) {
    uint64_t h = 0xCBF29CE484222325u ^ FuzzSeed();  // FNV-1a over the name
    for (unsigned char c : target) h = (h ^ c) * 0x100000001B3u;
    Rng mix(h ^ (index * 0x9E3779B97F4A7C15u));
    return mix.Next();
}
