// The harness's own alarm: a read or write one byte past a guarded block must be seen, or every
// "stays in its count" check above would pass whatever the code did.
#include <gtest/gtest.h>

#include "GuardedBytes.h"

namespace {

TEST(GuardedBytes, AccessPastTheEndIsRecordedAndTheProgramGoesOn) {
    GuardWatch watch;
    GuardedBytes block(3, 'x');
    volatile char* p = block.Data();
    EXPECT_EQ(p[2], 'x');
    EXPECT_EQ(watch.Take(), "");
    EXPECT_EQ(p[3], 0);  // the opened guard reads as zero
    EXPECT_EQ(watch.Take(), "read 1 byte(s) past the end");
    p[4] = 'y';
    EXPECT_EQ(watch.Take(), "wrote 2 byte(s) past the end");
    EXPECT_EQ(p[4], 0);  // closed and cleared again, and opened anew by this read
    EXPECT_EQ(watch.Take(), "read 2 byte(s) past the end");
}

}  // namespace
