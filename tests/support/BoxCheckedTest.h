// A test whose code may show diagnostic boxes: every box is answered, and at the end the boxes
// seen must be exactly the ones the test said it expected, in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/MessageBoxWatcher.h"

class BoxCheckedTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(boxes.Texts(), expectedBoxes); }

    MessageBoxWatcher boxes;
    std::vector<std::wstring> expectedBoxes;
};
