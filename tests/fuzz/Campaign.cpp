#include "Campaign.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include "Generators.h"
#include "GuardedBytes.h"
#include "Minimiser.h"
#include "TextWalk.h"
#include "testhost/MessageBoxWatcher.h"

namespace {

using Clock = std::chrono::steady_clock;

GuardWatch* currentWatch = nullptr;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string InvariantOf(const std::string& failure) { return failure.substr(0, failure.find(':')); }

// The check with the guard faults and diagnostic boxes it caused counted as failures.
std::string Run(const Target& target, const std::string& input, MessageBoxWatcher& boxes) {
    const size_t boxesBefore = boxes.Count();
    std::string failure = target.check(input);
    const std::string fault = GuardFault();
    if (failure.empty() && !fault.empty()) failure = "guard page touched: " + fault;
    if (failure.empty() && boxes.Count() != boxesBefore) {
        const std::vector<std::wstring> texts = boxes.Texts();
        std::string text;
        for (wchar_t c : texts.back()) text += c < 0x80 ? static_cast<char>(c) : '?';
        failure = "no diagnostic box: \"" + text + "\"";
    }
    return failure;
}

}  // namespace

std::string GuardFault() { return currentWatch ? currentWatch->Take() : std::string(); }

double Share(double fraction) { return FuzzSeconds() * fraction; }

std::vector<Finding> RunCampaign(const Target& target, double seconds) {
    GuardWatch watch;
    currentWatch = &watch;
    MessageBoxWatcher boxes;
    std::vector<Finding> findings;
    std::set<std::string> seen;
    int minimised = 0;
    const Clock::time_point start = Clock::now();
    // One finding per invariant and set of control bytes in the minimal input, so that two
    // faults breaking the same invariant (a line end in a link, an escape in a run) both show.
    auto record = [&](const std::string& input, const std::string& failure, uint64_t seed) {
        if (minimised >= 12) return;
        ++minimised;
        const std::string invariant = InvariantOf(failure);
        const std::string minimal = Minimise(input, [&](const std::string& candidate) {
            const std::string again = Run(target, candidate, boxes);
            return !again.empty() && InvariantOf(again) == invariant;
        });
        std::set<unsigned char> controls;
        for (unsigned char c : minimal) {
            if (c < 0x20) controls.insert(c);
        }
        if (!seen.insert(invariant + std::string(controls.begin(), controls.end())).second) return;
        findings.push_back({target.name, Run(target, minimal, boxes), minimal, seed});
    };
    for (uint64_t index = 0; SecondsSince(start) < seconds && findings.size() < 8; ++index) {
        const uint64_t seed = CaseSeed(target.name, index);
        Rng rng(seed);
        std::string input = target.generate(rng);
        if (rng.Percent(50)) {
            Rng donorRng(seed ^ 0xD0);
            Mutate(input, target.generate(donorRng), rng);
        }
        if (!target.zeroBytes) input = WithoutZeros(input);
        const std::string failure = Run(target, input, boxes);
        if (!failure.empty()) {
            record(input, failure, seed);
            continue;
        }
        if (index % 16 == 0 && input.size() <= 300) {
            // Truncation at every boundary: scans must stop at every end, not only at the ones
            // the generator happens to produce.
            for (size_t cut = 0; cut < input.size(); ++cut) {
                const std::string prefix = input.substr(0, cut);
                const std::string cutFailure = Run(target, prefix, boxes);
                if (!cutFailure.empty()) {
                    record(prefix, cutFailure, seed);
                    break;
                }
            }
        }
    }
    currentWatch = nullptr;
    return findings;
}

namespace {

// Seconds one call of work takes on input: each run repeats the call until 3 ms have passed,
// and the least of the runs counts, so a busy machine slows a measurement but never speeds it.
double LeastSecondsPerCall(const std::function<void(const std::string&)>& work,
                           const std::string& input, int runs) {
    double least = 1e30;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        int calls = 0;
        double spent = 0;
        do {
            work(input);
            ++calls;
            spent = SecondsSince(start);
        } while (spent < 0.003);
        least = std::min(least, spent / calls);
        if (spent > 0.2) runs = std::min(runs, 3);  // a slow case needs fewer runs to be sure
    }
    return least;
}

std::string Repeated(const std::string& unit, int bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (static_cast<int>(s.size()) < bytes) s += unit;
    return s;
}

constexpr double kGrowthLimit = 30.0;  // time(8n) / time(n); linear gives about 8

double Growth(const LinearTarget& target, const std::string& unit, int runs) {
    const double small = LeastSecondsPerCall(target.work, Repeated(unit, target.baseBytes), runs);
    const double large =
        LeastSecondsPerCall(target.work, Repeated(unit, 8 * target.baseBytes), runs);
    return large / std::max(small, 1e-9);
}

// Grows too fast in three measurements in a row.
bool GrowsTooFast(const LinearTarget& target, const std::string& unit) {
    if (unit.empty()) return false;
    for (int i = 0; i < 3; ++i) {
        if (Growth(target, unit, 5) <= kGrowthLimit) return false;
    }
    return true;
}

}  // namespace

std::vector<Finding> RunLinearity(const LinearTarget& target, double seconds) {
    std::vector<Finding> findings;
    const Clock::time_point start = Clock::now();
    for (uint64_t index = 0; SecondsSince(start) < seconds && findings.empty(); ++index) {
        const uint64_t seed = CaseSeed(target.name + ".linear", index);
        Rng rng(seed);
        const std::string unit = target.unit(rng);
        if (unit.empty() || Growth(target, unit, 3) <= kGrowthLimit) continue;
        if (!GrowsTooFast(target, unit)) continue;
        const std::string minimal = Minimise(
            unit, [&](const std::string& candidate) { return GrowsTooFast(target, candidate); },
            40);
        char ratio[64];
        snprintf(ratio, sizeof ratio, "%.1f", Growth(target, minimal, 5));
        findings.push_back({target.name,
                            std::string("linear time: time(8n)/time(n) = ") + ratio + " for n = " +
                                std::to_string(target.baseBytes) + " bytes of the unit repeated",
                            minimal, seed});
    }
    return findings;
}

std::string Describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) {
        char seed[32];
        snprintf(seed, sizeof seed, "0x%016llX", static_cast<unsigned long long>(f.caseSeed));
        out += "\n[" + f.target + "] " + f.failure + "\n  input: " + AsCLiteral(f.minimal) +
               "\n  hex:   " + AsHex(f.minimal) + "\n  case seed: " + seed + "\n";
    }
    return out;
}
