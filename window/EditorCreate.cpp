// Making an editor window: the class, the record, the editing area, and reuse from the pool.
#include <new>

#include "engine/EngineBridge.h"
#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "window/EditorFrame.h"
#include "window/EditorPool.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"
#include "window/Toolbar.h"

namespace {

constexpr DWORD kEditorStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kViewStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr char kTitleEnglish[] = "OrvaneMail HTMLEditor";
// "Orvaneメール HTMLEditor" in code page 932.
constexpr char kTitleJapanese[] = "Orvane\x83\x81\x81\x5B\x83\x8B HTMLEditor";

bool RegisterEditorClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = EditorWindowProc;
    wc.hInstance = LibraryInstance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kEditorWindowClassA;
    registered = Bridge().RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

// Windows of this class and the engine callbacks point into this module, and the browser layer
// keeps connections that break when their module goes: once a window exists the module stays
// loaded for the life of the process, whatever the host does with its library handle.
void PinEditorModule() {
    static bool pinned = false;
    if (pinned) return;
    HMODULE self = nullptr;
    pinned =
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&PinEditorModule), &self) != FALSE;
}

void CreateEditingArea(EditorWindow* editor) {
    editor->area = CreateEngineLibraryArea(editor->window, editor);
    if (editor->area) {
        editor->engineCreatedTick = GetTickCount();
        return;
    }
    RECT rect{};
    GetClientRect(GetParent(editor->window), &rect);
    DWORD exStyle = Process().ie11Emulation ? WS_EX_CLIENTEDGE : 0;
    // Without a view the window stays an empty frame whose document slots answer their
    // failure values.
    editor->area = CreateIeViewArea(&editor->areaEvents, editor->window, rect, kViewStyle, exStyle);
}

void ReviveEditor(EditorWindow* editor, HWND parent, bool bodyOnly) {
    HWND hwnd = editor->window;
    EnableWindow(hwnd, TRUE);
    SetParent(hwnd, parent);
    ShowWindow(hwnd, SW_SHOW);
    editor->bodyOnly = bodyOnly;
    if (bodyOnly) return;
    if (!editor->headerPane) editor->headerPane = CreateHeaderPane(editor);
    if (!editor->toolbarHost) CreateToolbar(editor);
}

}  // namespace

HWND CreateEditorFrame(HWND parent, bool bodyOnly) {
    if (Settings().reuseWindow >= 2) {
        if (EditorWindow* reused = TakePooledEditor()) {
            ReviveEditor(reused, parent, bodyOnly);
            return reused->window;
        }
    }
    if (!RegisterEditorClass()) return nullptr;
    PinEditorModule();
    auto* editor = new (std::nothrow) EditorWindow;
    if (!editor) return nullptr;
    editor->bodyOnly = bodyOnly;
    editor->dpi = editor->zoomDpi = Process().screenDpi;

    // A window destroyed before CreateWindowEx returns leaves its record to this function.
    editor->creating = true;
    HWND hwnd = Bridge().CreateWindowEx(
        0, kEditorWindowClassA, Process().englishTexts ? kTitleEnglish : kTitleJapanese,
        kEditorStyle, 0, 0, 0, 0, parent, nullptr, LibraryInstance(), editor);
    editor->creating = false;
    if (hwnd == nullptr || editor->destroyedWhileCreating) {
        ReleaseEditorRecord(editor);
        return nullptr;
    }
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

LRESULT OnEditorCreate(HWND hwnd, const CREATESTRUCTA* create) {
    auto* editor = static_cast<EditorWindow*>(create->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
    editor->window = hwnd;
    editor->dpi = WindowDpi(reinterpret_cast<uintptr_t>(GetParent(hwnd)));
    if (editor->bodyOnly) {
        editor->headerPane = nullptr;
        editor->toolbar = editor->toolbarHost = nullptr;
        editor->toolbarHeight = 0;
        editor->currentField = kFieldBody;
        editor->addressFieldFocused = false;
    } else {
        editor->headerPane = CreateHeaderPane(editor);
        CreateToolbar(editor);
    }
    CreateEditingArea(editor);
    return 0;
}
