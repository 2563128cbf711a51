/*
 * Tests WIDETEXT. It converts a multibyte text, extended escapes included, to wide characters,
 * keeping short results inline and longer ones in a zero-filled local block. Null and resource-ID
 * values pass through unconverted. Free checks a guard field and reports damage once by message
 * box, and the end of the object runs Free again.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "testhost/MessageBoxWatcher.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

std::wstring Converted(const std::string& text) {
    // out has room for one wide unit per input byte plus the zero; TextToWide returns the end of
    // what it wrote, which bounds the string.
    std::vector<wchar_t> out(text.size() + 1);
    return std::wstring(out.data(), TextToWide(out.data(), text.data(), int(text.size())));
}

// Short texts stay inside the object; longer ones get a zero-filled block in 8 KB steps.
TEST(WideText, StorageDependsOnTheTextLength) {
    struct Case {
        size_t length;
        SIZE_T block;  // 0: inline
    } cases[] = {{0, 0}, {126, 0}, {127, 8192}, {4093, 8192}, {4094, 16384}};
    for (const Case& c : cases) {
        std::string text;
        while (text.size() < c.length) text += text.size() % 3 ? "\x82\xA0" : "a";
        text.resize(c.length);
        WIDETEXT wide(text.c_str());
        std::wstring expected = Converted(text);
        EXPECT_EQ(wide.Length(), int(expected.size())) << c.length;
        EXPECT_EQ(std::wstring(wide.Get()), expected) << c.length;
        EXPECT_EQ(wide.guard, WIDETEXT::kGuard);
        if (c.block == 0) {
            EXPECT_EQ(wide.Get(), wide.inlineText) << c.length;
        } else {
            ASSERT_NE(wide.Get(), wide.inlineText) << c.length;
            // LocalSize of the block's handle gives the allocated size the case expects.
            EXPECT_EQ(LocalSize(LocalHandle(wide.text)), c.block) << c.length;
        }
    }
}

TEST(WideText, ConvertsExtendedShiftJis) {
    WIDETEXT wide(
        "\x93\xFA\x96\x7B \x1A\xAC\xA0\x85 \x1A"
        "x");
    // A 0x1A not followed by a full escape stays as itself, so the result has seven units.
    EXPECT_STREQ(wide, L"\x65E5\x672C \x20AC \x1Ax");
    EXPECT_EQ(wide.Length(), 7);
}

TEST(WideText, ValuesThatAreNoTextPassThrough) {
    // MAKEINTRESOURCE values and the all-ones value are no pointers to text, so the constructor
    // keeps them as given and Free leaves them unchanged.
    const char* values[] = {nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(0xFFFF),
                            reinterpret_cast<const char*>(~uintptr_t(0))};
    for (const char* value : values) {
        WIDETEXT wide(value);
        EXPECT_EQ(static_cast<const void*>(wide.Get()), static_cast<const void*>(value));
        EXPECT_EQ(wide.Length(), 0);
        wide.Free();
        EXPECT_EQ(static_cast<const void*>(wide.Get()), static_cast<const void*>(value));
    }
}

TEST(WideText, FreeReleasesTheBlockAndReportsADamagedGuardOnce) {
    MessageBoxWatcher boxes;
    std::string longText(300, 'z');
    {
        WIDETEXT wide(longText.c_str());
        ASSERT_NE(wide.Get(), wide.inlineText);
        wide.Free();
        EXPECT_EQ(wide.Get(), nullptr);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    {
        WIDETEXT wide("short");
        wide.guard = 0;  // as a write past the inline storage would leave it
        wide.Free();
        // The report is a single message box with this fixed text.
        EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"Buffer overrun at WIDETEXT::Free()"});
    }
    // The end of the object ran Free again without a second report.
    EXPECT_EQ(boxes.Count(), 1u);
}

}  // namespace
