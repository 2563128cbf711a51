// The editor window's test program: one scratch profile for every engine-library window, so no
// test touches the prefix's real profile folders.
#include <gtest/gtest.h>

#include "EdgeHarness.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return edgesub_harness::RunAllTestsOnScratchProfile(L"window_tests");
}
