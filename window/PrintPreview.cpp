// The print preview window: its class, its window procedure and its handlers. The pages are
// pictured once, when it opens; the window draws one sheet at a time, scaled to fit.
#include "window/PrintPreview.h"

#include <wchar.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/EditingArea.h"
#include "engine/PrintPreviewPages.h"
#include "platform/Barrier.h"
#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "window/EditorWindow.h"
#include "window/PrintMail.h"

namespace {

constexpr int kBarHeight = 36;  // at 96 DPI
// These widths and gaps are 96-DPI pixels, like kBarHeight, and go through Scaled where they are
// used. A control is kBarHeight less two kGap high: 24 pixels at 96 DPI and 36 at 144.
constexpr int kButtonWidth = 88;
constexpr int kLabelWidth = 96;
constexpr int kGap = 6;
constexpr int kSheetPadding = 12;

// The preview window owns this state through GWLP_USERDATA, from just after CreateWindowExW
// succeeds until OnDestroy deletes it. During WM_CREATE it is reached only through lpCreateParams,
// because the user data is not yet set.
struct PreviewState {
    HWND window = nullptr;
    HWND editorWindow = nullptr;  // null once the editor let the preview go
    HWND owner = nullptr;         // the host's window, disabled while the preview is open
    // RenderPrintPreviewPages fills this before the window exists, and nothing changes it
    // afterwards; current indexes pages.pages.
    PrintPreviewPages pages;
    size_t current = 0;
    // Only the Print button sets this; OnDestroy passes it on to PrintPreviewEnded.
    bool printChosen = false;
    // This is copied from the editor, or 96 when the editor reports none. Every size in the layout
    // goes through Scaled with it.
    int dpi = 96;
    ScopedGdiObject font;
};

// The editor window names its open preview in a window property.
constexpr wchar_t kPreviewProperty[] = L"PmHtmlEditPrintPreview";

// A memory device context for one drawing.
class MemoryDc {
public:
    // dc_ stays null when CreateCompatibleDC fails; callers check get(), and the destructor
    // deletes only a DC that exists.
    explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// The result is null before OpenPrintPreview stores the state and after OnDestroy clears it, so
// every handler checks for null.
PreviewState* StateOf(HWND window) {
    return reinterpret_cast<PreviewState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// MulDiv rounds its result; for example, 12 at 120 DPI gives 15.
int Scaled(const PreviewState& state, int value) { return MulDiv(value, state.dpi, 96); }

const wchar_t* Text(const wchar_t* english, const wchar_t* japanese) {
    return Process().englishTexts ? english : japanese;
}

// A page past the last one is ignored, so Next, Right and PageDown need no bound check of their
// own. With 5 pages, showing index 4 sets the label to "5 / 5" and disables Next.
void ShowPage(PreviewState* state, size_t page) {
    if (page >= state->pages.pages.size()) return;
    state->current = page;
    wchar_t label[32];
    swprintf(label, 32, L"%u / %u", static_cast<unsigned>(page + 1),
             static_cast<unsigned>(state->pages.pages.size()));
    SetDlgItemTextW(state->window, kPreviewPageLabel, label);
    EnableWindow(GetDlgItem(state->window, kPreviewPrevious), page > 0);
    EnableWindow(GetDlgItem(state->window, kPreviewNext), page + 1 < state->pages.pages.size());
    RECT sheetArea;
    GetClientRect(state->window, &sheetArea);
    // Only the area below the bar is invalidated, so the buttons are not repainted on each page
    // change.
    sheetArea.top = Scaled(*state, kBarHeight);
    InvalidateRect(state->window, &sheetArea, TRUE);
}

// Every control shares the same top and height; the caller passes x and width already scaled. The
// id goes in as the HMENU, which is how WM_COMMAND carries it back in LOWORD(wParam).
void AddControl(PreviewState* state, const wchar_t* cls, const wchar_t* text, int id, DWORD style,
                int x, int width) {
    const int height = Scaled(*state, kBarHeight - 2 * kGap);
    HWND control =
        CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, Scaled(*state, kGap), width,
                        height, state->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        LibraryInstance(), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font.get()), FALSE);
}

HFONT CreateUiFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The system message font's height is rescaled from 96 DPI to the preview's DPI; for example,
    // -12 becomes -18 at 144 DPI.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, 96);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Controls are laid out left to right. At 96 DPI, Previous sits at x 6, the page label at 100,
// Next at 202, Print at 314 and Close at 408. The label stays empty until ShowPage fills it.
LRESULT OnCreate(HWND window, const CREATESTRUCTW* create) {
    auto* state = static_cast<PreviewState*>(create->lpCreateParams);
    state->window = window;
    state->font.reset(CreateUiFont(state->dpi));
    const int button = Scaled(*state, kButtonWidth);
    const int gap = Scaled(*state, kGap);
    int x = gap;
    AddControl(state, L"BUTTON", Text(L"< Previous", L"< 前のページ"), kPreviewPrevious,
               BS_PUSHBUTTON, x, button);
    x += button + gap;
    AddControl(state, L"STATIC", L"", kPreviewPageLabel, SS_CENTER | SS_CENTERIMAGE, x,
               Scaled(*state, kLabelWidth));
    x += Scaled(*state, kLabelWidth) + gap;
    AddControl(state, L"BUTTON", Text(L"Next >", L"次のページ >"), kPreviewNext, BS_PUSHBUTTON, x,
               button);
    // Four gaps instead of one separate the paging controls from Print and Close.
    x += button + 4 * gap;
    AddControl(state, L"BUTTON", Text(L"Print...", L"印刷..."), kPreviewPrint, BS_DEFPUSHBUTTON, x,
               button);
    x += button + gap;
    AddControl(state, L"BUTTON", Text(L"Close", L"閉じる"), kPreviewClose, BS_PUSHBUTTON, x,
               button);
    return 0;
}

// The sheet scaled to fit below the buttons, centred, and the page's picture on it inside the
// sheet's margins.
void DrawSheet(const PreviewState& state, HDC dc, const RECT& area) {
    // Example: with 600 by 800 pixels of room and a 2100 by 2970 paper, the scale is min(0.286,
    // 0.269) = 0.269, giving a 565 by 800 sheet. The sheet is centred in the whole area, padding
    // included.
    FillRect(dc, &area, GetSysColorBrush(COLOR_APPWORKSPACE));
    // Only the background is drawn when there is no page to show or the paper width is not
    // positive; the check also keeps the divisions below from dividing by zero or less.
    if (state.current >= state.pages.pages.size() || state.pages.paperWidth <= 0) return;
    const int pad = Scaled(state, kSheetPadding);
    const int roomX = area.right - area.left - 2 * pad;
    const int roomY = area.bottom - area.top - 2 * pad;
    // When the window is too small for the padding, only the background is drawn.
    if (roomX <= 0 || roomY <= 0) return;
    const double scale = std::min(static_cast<double>(roomX) / state.pages.paperWidth,
                                  static_cast<double>(roomY) / state.pages.paperHeight);
    const int width = static_cast<int>(state.pages.paperWidth * scale);
    const int height = static_cast<int>(state.pages.paperHeight * scale);
    RECT sheet{area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0};
    sheet.right = sheet.left + width;
    sheet.bottom = sheet.top + height;
    FillRect(dc, &sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &sheet, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const PrintPreviewPage& page = state.pages.pages[state.current];
    // The page's picture is selected into a memory DC so StretchBlt can copy it onto the sheet.
    // The old object is put back afterwards so the bitmap is not left selected when the DC is
    // deleted.
    MemoryDc memory(dc);
    if (!memory.get()) return;
    HGDIOBJ old = SelectObject(memory.get(), page.picture.get());
    // The margin is scaled by the same factor as the sheet. The picture is drawn that far in from
    // the sheet's top-left corner, at its own size times the scale.
    const int margin = static_cast<int>(state.pages.margin * scale);
    // HALFTONE averages source pixels when shrinking. GDI expects the brush origin to be reset
    // after this mode is chosen, which the next line does.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, sheet.left + margin, sheet.top + margin, static_cast<int>(page.size.cx * scale),
               static_cast<int>(page.size.cy * scale), memory.get(), 0, 0, page.size.cx,
               page.size.cy, SRCCOPY);
    SelectObject(memory.get(), old);
}

LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (PreviewState* state = StateOf(window)) {
        RECT area;
        GetClientRect(window, &area);
        RECT bar = area;
        // This one assignment splits the client rectangle: the bar ends where the area for the
        // sheet begins.
        bar.bottom = area.top = Scaled(*state, kBarHeight);
        FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
        DrawSheet(*state, dc, area);
    }
    EndPaint(window, &paint);
    return 0;
}

// Print and Close both destroy the window; the only difference is printChosen, which OnDestroy
// reports.
LRESULT OnCommand(HWND window, WPARAM wParam) {
    PreviewState* state = StateOf(window);
    if (!state) return 0;
    switch (LOWORD(wParam)) {
        case kPreviewPrevious:
            if (state->current > 0) ShowPage(state, state->current - 1);
            break;
        case kPreviewNext: ShowPage(state, state->current + 1); break;
        case kPreviewPrint:
            state->printChosen = true;
            DestroyWindow(window);
            break;
        case kPreviewClose:
        case IDCANCEL: DestroyWindow(window); break;
    }
    return 0;
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    PreviewState* state = StateOf(window);
    if (!state) return 0;
    // Forward moves need no bound check here because ShowPage ignores a page past the end;
    // backward moves check current > 0 so the size_t index never wraps.
    if (key == VK_NEXT || key == VK_RIGHT) ShowPage(state, state->current + 1);
    if ((key == VK_PRIOR || key == VK_LEFT) && state->current > 0)
        ShowPage(state, state->current - 1);
    if (key == VK_ESCAPE) DestroyWindow(window);
    return 0;
}

// The host's window takes input again before the preview goes, so that it, not another
// program's window, becomes active; then the print command learns how the preview ended.
LRESULT OnDestroy(HWND window) {
    // The unique_ptr takes ownership, so the state is deleted when this handler returns. The user
    // data is cleared first so that any later message finds no state.
    std::unique_ptr<PreviewState> state(StateOf(window));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!state) return 0;
    if (state->owner) EnableWindow(state->owner, TRUE);
    EditorWindow* editor = state->editorWindow ? EditorFromWindow(state->editorWindow) : nullptr;
    // The result is reported only when the editor still names this window as its preview.
    // DiscardPrintPreview clears editorWindow and the property beforehand, so a discarded preview
    // never reports.
    if (editor && PrintPreviewOf(editor) == window) {
        RemovePropW(editor->window, kPreviewProperty);
        PrintPreviewEnded(editor, state->printChosen);
    }
    return 0;
}

LRESULT CALLBACK PrintPreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("PrintPreviewProc", LRESULT{}, [&]() -> LRESULT {
        switch (message) {
            case WM_CREATE: return OnCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam));
            case WM_PAINT: return OnPaint(window);
            // WM_PAINT covers the whole client area, so the background erase is skipped.
            case WM_ERASEBKGND: return 1;
            case WM_COMMAND: return OnCommand(window, wParam);
            case WM_KEYDOWN: return OnKeyDown(window, wParam);
            // Closing from the caption takes the Close button's path, so printChosen stays false.
            case WM_CLOSE: return OnCommand(window, kPreviewClose);
            case WM_DESTROY: return OnDestroy(window);
            default: return DefWindowProcW(window, message, wParam, lParam);
        }
    });
}

// Registration happens once per process. A class already registered under this name counts as
// success. A failure is not remembered, so the next call tries again.
bool RegisterPreviewClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PrintPreviewProc;
    wc.hInstance = LibraryInstance();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kPrintPreviewClass;
    registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

// Most of the work area's height, a sheet's width to it.
RECT PreviewRect(HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Example: a 1920 by 1040 work area gives a height of 936 and a width of min(1920, 795) = 795,
    // placed at left 562 and top 52.
    const int height = (work.bottom - work.top) * 9 / 10;
    const int width = std::min<int>(work.right - work.left, height * 85 / 100);
    RECT rect{work.left + (work.right - work.left - width) / 2,
              work.top + (work.bottom - work.top - height) / 2, 0, 0};
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

}  // namespace

HRESULT OpenPrintPreview(EditorWindow* editor) {
    // Returns E_UNEXPECTED when there is no editor, no area, or a preview already open for this
    // editor.
    if (!editor || !editor->area || PrintPreviewOf(editor)) return E_UNEXPECTED;
    if (!RegisterPreviewClass()) return HRESULT_FROM_WIN32(GetLastError());
    std::wstring url, html;
    HRESULT hr = editor->area->CurrentUrl(&url);
    // When CurrentUrl fails, nothing is read. When ReadDocument fails, the body's outer HTML is
    // read instead, and that read's result decides hr.
    if (SUCCEEDED(hr) && FAILED(editor->area->ReadDocument(&html)))
        hr = editor->area->ReadBodyOuter(&html);
    if (FAILED(hr)) return hr;
    // Until CreateWindowExW succeeds, the unique_ptr holds the state, so each early return frees
    // it.
    auto state = std::make_unique<PreviewState>();
    state->editorWindow = editor->window;
    state->owner = GetAncestor(editor->window, GA_ROOT);
    state->dpi = editor->dpi > 0 ? editor->dpi : 96;
    // The pages are rendered before the window exists, so a rendering failure leaves nothing open.
    hr = RenderPrintPreviewPages(editor->window, url, html, &state->pages);
    if (FAILED(hr)) return hr;
    const RECT rect = PreviewRect(state->owner);
    PreviewState* created = state.get();
    HWND window = CreateWindowExW(
        WS_EX_DLGMODALFRAME, kPrintPreviewClass, Text(L"Print Preview", L"印刷プレビュー"),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, state->owner, nullptr, LibraryInstance(),
        created);
    if (!window) return HRESULT_FROM_WIN32(GetLastError());
    // The state becomes the window's only after creation succeeds; OnCreate already reached it
    // through the created pointer passed as the create parameter.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
    // The property is what PrintPreviewOf, OnDestroy and DiscardPrintPreview use to find this
    // preview.
    SetPropW(editor->window, kPreviewProperty, window);
    // The first page sets the "1 / N" label and the button states before the window is shown.
    ShowPage(created, 0);
    if (created->owner) EnableWindow(created->owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    return S_OK;
}

// The property holds the preview's window handle; when none is set, the result is null.
HWND PrintPreviewOf(const EditorWindow* editor) {
    return static_cast<HWND>(GetPropW(editor->window, kPreviewProperty));
}

void DiscardPrintPreview(EditorWindow* editor) {
    HWND window = PrintPreviewOf(editor);
    if (!window) return;
    // The property is removed and the editor pointer cleared before destruction, so OnDestroy
    // re-enables the owner but does not call PrintPreviewEnded.
    RemovePropW(editor->window, kPreviewProperty);
    if (PreviewState* state = StateOf(window)) state->editorWindow = nullptr;
    DestroyWindow(window);
}
