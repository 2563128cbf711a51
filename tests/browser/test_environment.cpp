// Starting, sharing and ending the browser behind an environment.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "platform/browser/ProgramStart.h"

namespace {

using pmbtest::FreshFolder;
using pmbtest::StartEnvironment;

// Two environments on one folder must share a single browser process. It survives the first
// release and must end after the last one.
TEST(BrowserEnvironment, StartsSharesAndClosesTheBrowser) {
    const std::wstring folder = FreshFolder();
    HRESULT hr = E_FAIL;
    auto first = StartEnvironment(folder, &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_TRUE(first);
    DWORD pid = 0;
    ASSERT_HRESULT_SUCCEEDED(first->GetBrowserProcessId(&pid));
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(pmb::UnixProcessAlive(pid));
    std::wstring version;
    EXPECT_HRESULT_SUCCEEDED(first->GetBrowserVersionString(&version));
    // The version string must contain at least one dot.
    EXPECT_NE(version.find(L'.'), std::wstring::npos);

    auto second = StartEnvironment(folder, &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    DWORD secondPid = 0;
    second->GetBrowserProcessId(&secondPid);
    EXPECT_EQ(secondPid, pid) << "the same folder shares one browser";

    // Assigning an empty Ref drops that environment's reference.
    first = {};
    EXPECT_TRUE(pmb::UnixProcessAlive(pid)) << "one environment still uses it";
    second = {};
    // The browser does not end at once after the last release, so its end is polled for.
    EXPECT_TRUE(pmbtest::PumpUntil([&] { return !pmb::UnixProcessAlive(pid); }, 15000))
        << "the last release ends the browser";
}

// A DevToolsActivePort file that points to nothing listening must not block the start. A page that
// runs a script shows a live browser was reached.
TEST(BrowserEnvironment, StalePortFileOfAnEndedBrowserIsIgnored) {
    const std::wstring folder = FreshFolder();
    // What a browser that crashed leaves behind: a port nobody listens on.
    pmbtest::WriteFile(folder, L"DevToolsActivePort", "1\n/devtools/browser/stale\n");
    HRESULT hr = E_FAIL;
    auto environment = StartEnvironment(folder, &hr);
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    std::wstring json;
    EXPECT_HRESULT_SUCCEEDED(page.Run(L"'alive'", &json));
    EXPECT_EQ(json, L"\"alive\"");
}

}  // namespace
