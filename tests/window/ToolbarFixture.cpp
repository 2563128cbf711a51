/*
 * Writes text values into the editor's per-user settings key for as long as a fixture object
 * lives, and calls toolbar entry points that are found by name with GetProcAddress in the module
 * the test host loaded. The free functions read back what the strip's controls show: combo box
 * items, window text, window width and the side of the toolbar's images. ToolbarTest builds on
 * WindowTest's host_, so Show and RunToolbarCommand need Enter or EnterSeam to have loaded a
 * library first, and they find their exports only in a library that has them.
 */
#include "ToolbarFixture.h"

#include "testhost/HostFiles.h"

namespace window_tests {

namespace {
// The same key that WindowFixture.cpp's SettingValue writes, under HKEY_CURRENT_USER.
constexpr wchar_t kEditorKey[] = L"Software\\Kelvaro\\Pellimor\\HtmlEditor";
using ShowFn = int(PMCALL*)(HWND, const wchar_t*, int, int, int);
using RunFn = int(PMCALL*)(HWND, unsigned);
}  // namespace

TextSetting::TextSetting(const wchar_t* name, const std::wstring& value, DWORD type) : name_(name) {
    HKEY key = nullptr;
    // When the key can be neither opened nor created, nothing is written and no error is reported;
    // the test then runs without the value.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (type == REG_MULTI_SZ) {
        // The editor reads the font list as the bytes of the system's code page, as the mail
        // client writes it; the value carries its own final zeros.
        std::string bytes(value.size() * 2 + 2, '\0');
        const int length = WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(value.size()),
                                               bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                               nullptr);
        // The ANSI value name is made by narrowing each wchar_t, which keeps the name intact only
        // for ASCII names.
        RegSetValueExA(key, std::string(name_.begin(), name_.end()).c_str(), 0, type,
                       reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(length));
    } else {
        // The byte count includes the terminating zero: (size + 1) * 2.
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

// Unlike SettingValue, this deletes the value rather than restoring an earlier one.
TextSetting::~TextSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name_.c_str());
    RegCloseKey(key);
}

void ToolbarTest::EnterSeam(EditorSetup setup) {
    // Replaces whatever folder the caller set, so EnterSeam always loads the library from
    // fixtures\seam under the program folder.
    setup.editorFolder = ProgramFolder() + L"fixtures\\seam";
    Enter(setup);
}

void ToolbarTest::Show(HWND editor, const wchar_t* face, int htmlSize, int command, bool checked) {
    auto show = reinterpret_cast<ShowFn>(GetProcAddress(host_->EditorModule(), "SeamShowToolbar"));
    // An ASSERT in a void helper returns only from Show, not from the test that called it.
    ASSERT_NE(show, nullptr) << "the test copy of the editor library";
    // The seam answers 0 when the window is no editor window, so 1 confirms the window was found.
    EXPECT_EQ(show(editor, face, htmlSize, command, checked ? 1 : 0), 1);
}

int ToolbarTest::RunToolbarCommand(HWND editor, unsigned command) {
    auto run = reinterpret_cast<RunFn>(GetProcAddress(host_->EditorModule(), "SeamRunToolbarCommand"));
    // -1 keeps a missing export apart from the seam's own answers, 0 (refused or no editor window)
    // and 1.
    if (!run) {
        ADD_FAILURE() << "the test copy of the editor library";
        return -1;
    }
    return run(editor, command);
}

std::vector<std::wstring> ComboEntries(HWND box) {
    std::vector<std::wstring> entries;
    // CB_GETCOUNT answers CB_ERR (-1) on failure, and then the loop does not run.
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, i, 0);
        // One extra character for the zero that CB_GETLBTEXT writes; the resize below drops it.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        entries.push_back(text);
    }
    return entries;
}

std::wstring WindowText(HWND window) {
    // Text longer than 255 characters is cut off.
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

int WindowWidth(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.right - rect.left;
}

int ImageSize(HWND toolbar) {
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    int cx = 0, cy = 0;
    // 0 when there is no image list or its size can't be read; -1 when the images are not square.
    if (!list || !ImageList_GetIconSize(list, &cx, &cy)) return 0;
    return cx == cy ? cx : -1;
}

}  // namespace window_tests
