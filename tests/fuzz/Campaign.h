// Running a target: generate cases for its share of the budget, check the invariants on each,
// minimise what fails and describe it so that it can become a row of a unit-test table.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "FuzzRandom.h"

// What a check answers: empty when every invariant held, else "invariant: detail". The part
// before the first ":" names the invariant; a minimised input must still break that one.
using Check = std::function<std::string(const std::string& input)>;

struct Target {
    std::string name;
    std::function<std::string(Rng&)> generate;
    Check check;
    bool zeroBytes = true;  // false for targets that take zero-terminated text
};

struct Finding {
    std::string target;
    std::string failure;  // what the check said for the minimised input
    std::string minimal;
    uint64_t caseSeed = 0;
};

// Cases for about seconds: generated, half of them mutated (with another case as donor), and
// every so often each prefix of a short case as well. Failures are minimised and reported once
// per invariant and set of control bytes of the minimal input.
std::vector<Finding> RunCampaign(const Target& target, double seconds);

// Linear time: work over unit repeated to baseBytes and to 8 times that must not take more than
// 30 times as long (least time of several runs, measured again before a failure counts). Units
// come from unit(); a failing unit is minimised.
struct LinearTarget {
    std::string name;
    std::function<std::string(Rng&)> unit;
    std::function<void(const std::string&)> work;
    int baseBytes = 4096;
};
std::vector<Finding> RunLinearity(const LinearTarget& target, double seconds);

// The findings as a report: target, invariant and detail, the input as a C literal and in hex.
std::string Describe(const std::vector<Finding>& findings);

// The campaign's share of the whole budget (PMH_FUZZ_SECONDS) for one target.
double Share(double fraction);

// The first guard-page fault since the last call, "" when none (see GuardedBytes.h); checks
// call it right after each function under test so that the failure names that function.
std::string GuardFault();
