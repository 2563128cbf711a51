// The shared main of the test programs that make engine-library instances.
#include <gtest/gtest.h>

#include <objbase.h>
#include <stdio.h>

#include "EdgeHarness.h"

namespace edgesub_harness {

int RunAllTestsOnScratchProfile(const wchar_t* program) {
    // Programs started under Wine may leave this process's cached HKEY_CURRENT_USER key closed;
    // without the cache each registry call opens the key afresh.
    RegDisablePredefinedCache();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // In place before the library is loaded and before any test asks the shell for a folder.
    ScratchAppData appData;
    if (!appData.Took()) {
        fwprintf(stderr, L"%ls: no scratch application data folder: %ls\n", program,
                 appData.Describe().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}

}  // namespace edgesub_harness
