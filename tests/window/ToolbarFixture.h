// The toolbar tests' fixture: an editor in the test copy of the editor library (which opens the
// toolbar's setters and commands), text settings, and reading the strip's controls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "WindowFixture.h"

namespace window_tests {

// One text value of the editor's settings key (REG_SZ, or REG_MULTI_SZ with its zeros), removed
// when the object ends.
class TextSetting {
public:
    TextSetting(const wchar_t* name, const std::wstring& value, DWORD type);
    ~TextSetting();
    TextSetting(const TextSetting&) = delete;
    TextSetting& operator=(const TextSetting&) = delete;

private:
    std::wstring name_;
};

class ToolbarTest : public WindowTest {
protected:
    // Enters the test copy of the editor with the given settings written first.
    void EnterSeam(EditorSetup setup = {});
    // What the refresh would show (face null: both boxes cleared; size 0 and command -1: none).
    void Show(HWND editor, const wchar_t* face, int htmlSize = 0, int command = -1,
              bool checked = false);
    int RunToolbarCommand(HWND editor, unsigned command);

    std::vector<std::unique_ptr<TextSetting>> texts_;
};

std::vector<std::wstring> ComboEntries(HWND box);
std::wstring WindowText(HWND window);
int WindowWidth(HWND window);
// The side of the toolbar's images.
int ImageSize(HWND toolbar);
// The id (42200 + command) of the toolbar's buttons that show a command.
inline UINT ButtonId(unsigned command) { return 42200 + command; }

}  // namespace window_tests
