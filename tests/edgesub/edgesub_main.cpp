// The engine library's test program: binds the library once, with the test host's services and
// recording callbacks, and keeps every profile folder in a scratch application data folder.
#include <gtest/gtest.h>

#include <objbase.h>
#include <stdio.h>

#include "EdgeHarness.h"

namespace {

class EdgeSubEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        edgesub_harness::EdgeLibrary& library = edgesub_harness::Library();
        ASSERT_NE(library.module, nullptr) << "PmHtmleEdgeSub.dll did not load";
        ASSERT_NE(library.entry, nullptr);
        TestHost host;
        library.table = library.entry(&host.Services(), &edgesub_harness::RecordingCallbacks(), 0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set up inside the run, once the scratch profile is in place.
    ::testing::AddGlobalTestEnvironment(new EdgeSubEnvironment);
    return edgesub_harness::RunAllTestsOnScratchProfile(L"edgesub_tests");
}
