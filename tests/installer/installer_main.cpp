// The installer's suite runs in a scratch Wine prefix of its own (see run-in-scratch-prefix):
// it sets up host folders, uninstall keys and the Windows folder as a machine would have them.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
