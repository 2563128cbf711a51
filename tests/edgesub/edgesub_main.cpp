// The engine library's test program: binds the library once, with the test host's services and
// recording callbacks, and keeps every profile folder in a scratch application data folder.
#include <gtest/gtest.h>

#include <objbase.h>

#include "EdgeHarness.h"

namespace {

class EdgeSubEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        appData_ = std::make_unique<edgesub_harness::ScratchAppData>();
        edgesub_harness::EdgeLibrary& library = edgesub_harness::Library();
        ASSERT_NE(library.module, nullptr) << "PmHtmleEdgeSub.dll did not load";
        ASSERT_NE(library.entry, nullptr);
        TestHost host;
        library.table = library.entry(&host.Services(), &edgesub_harness::RecordingCallbacks(), 0);
    }
    void TearDown() override { appData_.reset(); }

private:
    std::unique_ptr<edgesub_harness::ScratchAppData> appData_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EdgeSubEnvironment);
    return RUN_ALL_TESTS();
}
