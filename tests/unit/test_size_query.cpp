/*
 * Tests SizeQueryCopy: every call shown returns the text's length. It copies the text and its
 * terminating zero only when the buffer holds both, and a buffer that is too small, absent or
 * given a negative size is left untouched.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "text/SizeQuery.h"

namespace {

TEST(SizeQuery, CopiesOnlyWhenTextAndZeroFit) {
    const std::string text = "From: a\r\n\x83\x65\x83\x58\x83\x67";  // with double-byte text
    const int length = static_cast<int>(text.size());
    struct Case {
        int bufferSize;
        bool copied;
    } cases[] = {
        {0, false},      {1, false},         {length - 1, false},
        {length, false}, {length + 1, true}, {length + 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufferSize);
        char buffer[80];
        memset(buffer, '#', sizeof buffer);
        // A buffer of exactly length bytes is refused rather than cut, because the zero would not
        // fit.
        EXPECT_EQ(SizeQueryCopy(text.c_str(), length, buffer, c.bufferSize), length);
        if (c.copied) {
            EXPECT_EQ(std::string(buffer), text);
            // Nothing past the zero is touched.
            for (size_t i = text.size() + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');
        } else {
            for (char b : buffer) ASSERT_EQ(b, '#');
        }
    }
}

TEST(SizeQuery, SizeOnlyCallsAndEmptyTexts) {
    EXPECT_EQ(SizeQueryCopy("abc", 3, nullptr, 100), 3);  // no buffer: the size alone
    EXPECT_EQ(SizeQueryCopy("abc", 3, nullptr, -1), 3);
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(SizeQueryCopy("abc", 3, buffer, -5), 3);
    EXPECT_EQ(buffer[0], '#');
    // An empty text with a one-byte buffer writes just the zero.
    EXPECT_EQ(SizeQueryCopy("", 0, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
}

}  // namespace
