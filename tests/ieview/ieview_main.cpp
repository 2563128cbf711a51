// The IE-engine view's tests: one browser for the program, ended at its end.
#include <gtest/gtest.h>

#include <ole2.h>

#include "IeViewHarness.h"
#include "platform/browser/ProgramStart.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Starting a Unix program under Wine may close this process's cached HKEY_CURRENT_USER key
    // (the handles it hands back are not real); without the cache each call opens the key.
    RegDisablePredefinedCache();
    // Drag and drop and the clipboard need OLE on this thread.
    OleInitialize(nullptr);
    const int result = RUN_ALL_TESTS();
    const DWORD browser = pmv::BrowserProcessId();
    pmv::EndBrowser();
    // A browser that did not close on Browser.close is ended by its id, never by its name.
    if (browser != 0 && pmb::UnixProcessAlive(browser)) pmb::KillUnixProcess(browser);
    OleUninitialize();
    return result;
}
