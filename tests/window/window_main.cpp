// The editor window's test program: one scratch profile for every engine-library window, so no
// test touches the prefix's real profile folders.
#include <gtest/gtest.h>

#include <objbase.h>
#include <stdio.h>

#include "EdgeHarness.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The browser layer closes the pseudo handles Wine gives for a Unix program, which can close
    // a cached HKEY_CURRENT_USER; without the cache each registry call opens the key afresh.
    RegDisablePredefinedCache();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    edgesub_harness::ScratchAppData appData;
    if (!appData.Took()) {
        fwprintf(stderr, L"window_tests: no scratch application data folder: %ls\n",
                 appData.Describe().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
