// The session test program: one scratch profile for every engine-library window.
#include <gtest/gtest.h>

#include "EdgeHarness.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return edgesub_harness::RunAllTestsOnScratchProfile(L"session_tests");
}
