/*
 * Saves and restores DWORD settings around a test, runs the thread's message loop for a given
 * time, and sets up editor windows through the library's function table. Enter writes three
 * settings before it creates the test host and loads the library, then keeps the library's table.
 * Create makes windows from that table and records them in made_. TearDown works in reverse: it
 * destroys the recorded editor windows still alive, then drops the host, then gives back the
 * settings, and finally clears the host's static macro flag.
 */
#include "WindowFixture.h"

namespace window_tests {

namespace {
constexpr wchar_t kEditorKey[] = L"Software\\Kelvaro\\Pellimor\\HtmlEditor";
}

SettingValue::SettingValue(const wchar_t* name, DWORD value) : name_(name) {
    HKEY key = nullptr;
    // Query rights are needed because the earlier value is read before it is overwritten.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // Only a value that fits in a DWORD and has type REG_DWORD counts as earlier. Any other value
    // is treated as absent, so the destructor deletes it.
    DWORD type = 0, size = sizeof old_;
    hadOld_ = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&old_), &size) ==
                  ERROR_SUCCESS &&
              type == REG_DWORD;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

SettingValue::~SettingValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (hadOld_) {
        RegSetValueExW(key, name_.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                       sizeof old_);
    } else {
        RegDeleteValueW(key, name_.c_str());
    }
    RegCloseKey(key);
}

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    MSG msg;
    // The loop always makes at least one pass, even for ms 0. The unsigned subtraction keeps
    // working when GetTickCount wraps around.
    do {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(2);
    } while (GetTickCount() - start < ms);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    // Empty for a null handle or a failed lookup; names over 63 characters are cut off.
    if (!window || GetClassNameW(window, name, 64) == 0) return L"";
    return name;
}

void WindowTest::TearDown() {
    for (HWND window : made_) {
        // Skips handles whose window is gone or is now of another class, so only editor windows
        // are destroyed.
        if (IsWindow(window) && ClassOf(window) == kEditorWindowClass) DestroyWindow(window);
    }
    made_.clear();
    // The host goes after the windows and before the settings are restored.
    host_.reset();
    settings_.clear();
    // The flag is static, so it is reset here so that the next test starts with it off.
    TestHost::SetMacroExecuting(false);
}

void WindowTest::Enter(const EditorSetup& setup) {
    // The settings are written before the host and library exist.
    settings_.push_back(std::make_unique<SettingValue>(L"ReuseWindow", setup.reuseWindow));
    settings_.push_back(std::make_unique<SettingValue>(L"Engine", setup.engine));
    settings_.push_back(std::make_unique<SettingValue>(L"Detail", setup.detail));
    host_ = std::make_unique<TestHost>();
    // On failure the ASSERT returns from Enter only; its message says where the library was looked
    // for.
    ASSERT_TRUE(host_->LoadEditor(setup.editorFolder))
        << "PmHtmlEdit.dll "
        << (setup.editorFolder.empty() ? "beside the test program" : "in its folder");
    table_ = host_->Entry();
    ASSERT_NE(table_, nullptr);
    ShowWindow(host_->ParentWindow(), SW_SHOW);
    SetForegroundWindow(host_->ParentWindow());
}

HWND WindowTest::Create(bool bodyOnly) {
    HWND parent = host_->ParentWindow();
    // bodyOnly uses the bare creator, which gives a window without a toolbar;
    // RefusedWithoutToolbar relies on this.
    HWND window =
        bodyOnly ? table_->CreateEditorWindowBare(parent) : table_->CreateEditorWindow(parent);
    if (!window) return nullptr;
    // The window is recorded before it is resized, so TearDown destroys it even if a later step
    // fails.
    made_.push_back(window);
    RECT client{};
    GetClientRect(parent, &client);
    // Fills the host window's client area.
    MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    return window;
}

EditorWindow* WindowTest::Record(HWND editorWindow) const {
    return static_cast<EditorWindow*>(table_->GetEditorObject(editorWindow));
}

}  // namespace window_tests
