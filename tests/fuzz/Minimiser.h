// Delta debugging: the smallest input, found by removing chunks and then single bytes, for which
// a check still fails the same way; and how such an input is written into a test table.
#pragma once

#include <functional>
#include <string>

// True while the candidate still shows the failure being minimised.
using StillFails = std::function<bool(const std::string&)>;

// Removes halves, quarters, ... down to single bytes while fails() holds, then tries replacing
// each remaining byte by a plain "a" (which shows which bytes matter). Gives up improving after
// maxChecks calls of fails().
std::string Minimise(const std::string& input, const StillFails& fails, int maxChecks = 3000);

// The bytes as a C++ string literal ("a\x01" "b"), split so no hex escape swallows a digit.
std::string AsCLiteral(const std::string& bytes);
// The bytes as spaced hex ("61 01 62").
std::string AsHex(const std::string& bytes);
