/*
 * Tests the system-information helpers. They cover version flags from a packed GetVersion value,
 * the test for a system whose ANSI and OEM code pages are not both 932, the DPI of a window or a
 * DPI figure, and the registry value for browser emulation. Tests that touch shared state put it
 * back: WindowDpi resets screenDpi to 96, and the EmulationValue fixture deletes the value before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "process/ProcessState.h"
#include "process/SystemInfo.h"

namespace {

DWORD MakeGetVersion(unsigned major, unsigned minor) {
    // Packs the major version in the low byte and the minor in the next, as GetVersion does. The
    // high word is nonzero, so the flags must come from the low word alone.
    return (minor << 8) | major | (7601u << 16);
}

// Each flag holds from its version up: vista from 6.0, windows7 from 6.1 and windows10 only from
// major 10, so 9.255 still has no windows10 flag.
TEST(WindowsVersion, FlagsFollowMajorAndMinor) {
    struct Case {
        unsigned major, minor;
        int vista, windows7, windows10;
    } cases[] = {
        {5, 1, 0, 0, 0}, {6, 0, 1, 0, 0},  {6, 1, 1, 1, 0},
        {6, 3, 1, 1, 0}, {10, 0, 1, 1, 1}, {9, 255, 1, 1, 0},
    };
    for (const Case& c : cases) {
        WindowsVersionFlags f = WindowsVersionFromGetVersion(MakeGetVersion(c.major, c.minor));
        EXPECT_EQ(f.vista, c.vista) << c.major << "." << c.minor;
        EXPECT_EQ(f.windows7, c.windows7) << c.major << "." << c.minor;
        EXPECT_EQ(f.windows10, c.windows10) << c.major << "." << c.minor;
    }
}

TEST(SystemCodePage, OnlyJapaneseAnsiAndOemCountAsJapanese) {
    // The result is 0 only when both code pages are 932.
    EXPECT_EQ(IsNonJapaneseSystem(932, 932), 0);
    EXPECT_EQ(IsNonJapaneseSystem(932, 437), 1);
    EXPECT_EQ(IsNonJapaneseSystem(1252, 932), 1);
    EXPECT_EQ(IsNonJapaneseSystem(1252, 437), 1);
}

// The run's locale decides what Windows reports; both runs of this program check the link.
TEST(SystemCodePage, MatchesTheLocaleThisRunWasStartedWith) {
    // PMH_LOCALE names the locale the runner started this run with; without it the test is
    // skipped, and only "ja" expects a Japanese system.
    const char* locale = getenv("PMH_LOCALE");
    if (locale == nullptr) GTEST_SKIP() << "not started through tools/run-exe";
    const int expected = strcmp(locale, "ja") == 0 ? 0 : 1;
    EXPECT_EQ(IsNonJapaneseSystem(GetACP(), GetOEMCP()), expected)
        << "ACP " << GetACP() << " OEMCP " << GetOEMCP();
}

TEST(WindowDpi, SmallValuesAreDpiFiguresAndLargeOnesWindows) {
    // Values below 96 give the process-wide screenDpi, and values from 96 to 480 come back
    // unchanged as DPI figures. A real window handle is answered with that window's own DPI.
    Process().screenDpi = 120;
    EXPECT_EQ(WindowDpi(0), 120);
    EXPECT_EQ(WindowDpi(95), 120);
    EXPECT_EQ(WindowDpi(96), 96);
    EXPECT_EQ(WindowDpi(144), 144);
    EXPECT_EQ(WindowDpi(480), 480);

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // GetDpiForWindow is looked up at run time, so the test also runs where user32 lacks it, and
    // then expects the screenDpi fallback.
    auto fn = reinterpret_cast<GetDpiForWindowFn>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
    const int expected = fn ? static_cast<int>(fn(window)) : 120;
    EXPECT_EQ(WindowDpi(reinterpret_cast<uintptr_t>(window)), expected);
    DestroyWindow(window);
    // screenDpi is set back so that later tests see the default.
    Process().screenDpi = 96;
}

// Each test starts and ends with the program's value removed from the current user's
// FeatureControl key, so results do not depend on earlier runs.
class EmulationValue : public ::testing::Test {
protected:
    static constexpr const wchar_t* kKey =
        L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"Pellimor.exe");
            RegCloseKey(key);
        }
    }
    // A fatal assertion in a void helper leaves only the helper, so a failed store marks the test
    // failed while it carries on.
    static void Store(DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExW(key, L"Pellimor.exe", 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

// Only a REG_DWORD of four bytes is read; a missing value, another type or another size all give
// 0.
TEST_F(EmulationValue, OnlyAFourByteDwordCounts) {
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 0u);  // nothing stored

    DWORD ie11 = 11001;
    Store(REG_DWORD, &ie11, 4);
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 11001u);
    // With the value in the current user's hive, the fallback reader returns it as well.
    EXPECT_EQ(ReadEmulationValueWithFallback(), 11001u);

    unsigned char eight[8] = {0xF9, 0x2A, 0, 0, 0, 0, 0, 0};
    Store(REG_BINARY, eight, 8);
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 0u);

    Store(REG_BINARY, &ie11, 4);  // right size, wrong type
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 0u);

    const wchar_t text[] = L"11001";
    Store(REG_SZ, text, sizeof text);
    EXPECT_EQ(ReadEmulationValue(HKEY_CURRENT_USER), 0u);
}

}  // namespace
