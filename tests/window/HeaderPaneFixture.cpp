/*
 * Implements the header-pane fixture. EnterPane stores the viewer settings, builds a test host
 * with steerable pane services, loads the test copy of the editor library and looks up its three
 * seam exports before creating the window. The other helpers fill, update and read back the pane,
 * or drive its controls. Fill, Update and Sync call the function pointers EnterPane sets, so they
 * need it to have succeeded. Keys are offered to PreTranslateEditorMessage before normal dispatch,
 * as in the host's loop.
 */
#include "HeaderPaneFixture.h"

#include "testhost/HostFiles.h"
#include "window/HeaderPaneInternal.h"

namespace window_tests {

HWND HeaderPaneTest::EnterPane(const PaneSetup& setup) {
    // Each SettingValue is kept in settings_, so it lives as long as the test.
    settings_.push_back(std::make_unique<SettingValue>(L"ReuseWindow", setup.reuseWindow));
    settings_.push_back(std::make_unique<SettingValue>(L"Engine", setup.engine));
    settings_.push_back(std::make_unique<SettingValue>(L"Detail", 0));
    settings_.push_back(std::make_unique<SettingValue>(L"MultiLineHeader", setup.multiLineHeader));
    settings_.push_back(std::make_unique<SettingValue>(L"MultLineCount", setup.multLineCount));
    TestHostOptions options;
    options.hostFlags = setup.hostFlags;
    host_ = std::make_unique<TestHost>(options);
    // The services, header order and pane font are set before the library is loaded and the window
    // created, so the window finds them at creation.
    InstallPaneServices(host_->MutableServices());
    PaneHost().headerOrder = setup.order;
    PaneHost().paneFont = setup.paneFont;
    // On a missing library or export a failure is recorded and nullptr returned, so callers must
    // check the handle.
    if (!host_->LoadEditor(ProgramFolder() + L"fixtures\\seam")) {
        ADD_FAILURE() << "fixtures\\seam\\PmHtmlEdit.dll";
        return nullptr;
    }
    HMODULE module = host_->EditorModule();
    fill_ = reinterpret_cast<SeamText>(GetProcAddress(module, "PaneSeamFill"));
    update_ = reinterpret_cast<SeamText>(GetProcAddress(module, "PaneSeamUpdate"));
    sync_ = reinterpret_cast<SeamSync>(GetProcAddress(module, "PaneSeamSync"));
    table_ = host_->Entry();
    if (!table_ || !fill_ || !update_ || !sync_) {
        ADD_FAILURE() << "the test copy of the editor library";
        return nullptr;
    }
    // The parent is shown and brought forward so that focus and key tests run against a visible
    // foreground window.
    ShowWindow(host_->ParentWindow(), SW_SHOW);
    SetForegroundWindow(host_->ParentWindow());
    HWND h = Create();
    if (h && !Record(h)->headerPane) ADD_FAILURE() << "no header pane in full mode";
    // With engine 1 the editing area must also be an engine instance.
    if (h && setup.engine == 1 && !EngineInstanceOf(Record(h)->area.get()))
        ADD_FAILURE() << "no engine instance";
    return h;
}

void HeaderPaneTest::Fill(HWND h, const char* header) {
    // The seam returns 1 on success; Pump(20) then lets the pane handle the change.
    ASSERT_EQ(fill_(h, header), 1);
    Pump(20);
}

void HeaderPaneTest::Update(HWND h, const char* header) {
    ASSERT_EQ(update_(h, header), 1);
    Pump(20);
}

std::string HeaderPaneTest::Sync(HWND h) {
    // The first call, with no buffer, returns the length, or a negative value when the window has
    // no record. The second call gets length + 1 bytes for the text and its zero, and resize then
    // drops the zero.
    const int length = sync_(h, nullptr, 0);
    if (length < 0) return "<no record>";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    sync_(h, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// kPaneEditIds and kPaneButtonIds map a row to its control ID in the pane.
HWND HeaderPaneTest::Edit(HWND h, int row) { return GetDlgItem(Pane(h), kPaneEditIds[row]); }
HWND HeaderPaneTest::Button(HWND h, int row) { return GetDlgItem(Pane(h), kPaneButtonIds[row]); }

std::wstring HeaderPaneTest::Text(HWND control) {
    wchar_t text[512] = {};
    // Texts of more than 511 characters are cut.
    GetWindowTextW(control, text, 512);
    return text;
}

RECT HeaderPaneTest::RectInPane(HWND h, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // Maps from screen coordinates to the pane's client coordinates, treating the RECT as two
    // POINTs.
    MapWindowPoints(nullptr, Pane(h), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int HeaderPaneTest::EditingAreaTop(HWND h) {
    HWND area = table_->GetEngineWindow(h);
    while (area && GetParent(area) != h) area = GetParent(area);
    RECT rect{};
    GetWindowRect(area, &rect);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&rect), 2);
    return rect.top;
}

void HeaderPaneTest::Type(HWND edit, const wchar_t* text) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // TRUE lets the replacement be undone.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    Pump(20);
}

void HeaderPaneTest::FocusRow(HWND h, int row) {
    SetFocus(Edit(h, row));
    Pump(10);
}

int HeaderPaneTest::Key(HWND h, HWND target, UINT message, WPARAM key) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = key;
    // An lParam of 1 is a repeat count of one.
    msg.lParam = 1;
    msg.time = GetTickCount();
    const int taken = table_->PreTranslateEditorMessage(h, &msg);
    // A key taken by the editor is not dispatched; the host pump then runs for 10 ms either way.
    if (!taken) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    HostPump(h, 10);
    return taken;
}

HeldKeys::HeldKeys(bool shift, bool ctrl) {
    GetKeyboardState(saved_);
    BYTE keys[256];
    memcpy(keys, saved_, sizeof keys);
    // Only the Shift and Control bytes change, with 0x80 as the down bit of a key state; the
    // destructor restores the whole saved array.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
}

HeldKeys::~HeldKeys() { SetKeyboardState(saved_); }

}  // namespace window_tests
