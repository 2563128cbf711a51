// Editor windows made through the editor library's slots, in a test host, with the editor's
// settings written before entry and given back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PmHtmlEditApi.h"
#include "testhost/TestHost.h"
#include "window/EditorWindow.h"

namespace window_tests {

// One DWORD value of the editor's settings key, restored (or removed) when the object ends.
class SettingValue {
public:
    SettingValue(const wchar_t* name, DWORD value);
    ~SettingValue();
    SettingValue(const SettingValue&) = delete;
    SettingValue& operator=(const SettingValue&) = delete;

private:
    std::wstring name_;
    DWORD old_ = 0;
    bool hadOld_ = false;
};

struct EditorSetup {
    DWORD reuseWindow = 0;
    DWORD engine = 2;  // 2: the IE-engine view; 1: the engine library
    DWORD detail = 0;
    std::wstring editorFolder{};  // where the editor library is loaded from; empty: beside the test
};

// Dispatches the thread's messages for ms milliseconds, or until done() holds.
void Pump(DWORD ms);
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Pump(10);
    }
    return true;
}

std::wstring ClassOf(HWND window);

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the settings, loads the editor in a new test host and enters it.
    void Enter(const EditorSetup& setup);
    // A new editor window in the host window, sized to its client area.
    HWND Create(bool bodyOnly = false);
    EditorWindow* Record(HWND editorWindow) const;

    std::unique_ptr<TestHost> host_;
    const PmEditorFunctionTable* table_ = nullptr;
    std::vector<std::unique_ptr<SettingValue>> settings_;
    std::vector<HWND> made_;  // destroyed at the end when still alive (parked ones too)
};

}  // namespace window_tests
