// The suite's program. Besides running the tests it plays the second process of the
// settings tests:
//   settings_tests --load-settings        loads the settings as the entry does and prints them
//   settings_tests --enter-editor DIR     loads the editor from DIR, enters it and prints what
//                                         its settings slots and the registry library report
#include <gtest/gtest.h>

#include <windows.h>

#include <wchar.h>

#include "SettingsChild.h"

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && wcscmp(argv[1], L"--load-settings") == 0) return RunLoadSettingsChild();
    if (argc >= 3 && wcscmp(argv[1], L"--enter-editor") == 0) return RunEnterEditorChild(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
