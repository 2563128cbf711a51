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
    // Starting a Unix program under Wine hands back process and thread "handles" that are not
    // ones; the browser layer closes them, which may close this process's cached
    // HKEY_CURRENT_USER key, after which every registry call through it (the shell's known
    // folders too) fails with ERROR_INVALID_HANDLE. Without the cache each call opens the key.
    RegDisablePredefinedCache();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The whole program runs on one scratch profile, in place before the library is loaded and
    // before any test asks the shell for a folder. A program that could not get it runs no test:
    // its tests would create and delete profiles in the prefix's own folders.
    edgesub_harness::ScratchAppData appData;
    if (!appData.Took()) {
        fwprintf(stderr, L"edgesub_tests: no scratch application data folder: %ls\n",
                 appData.Describe().c_str());
        return 1;
    }
    ::testing::AddGlobalTestEnvironment(new EdgeSubEnvironment);
    return RUN_ALL_TESTS();
}
