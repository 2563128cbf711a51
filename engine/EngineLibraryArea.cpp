// The editing area over the engine library PmHtmleEdgeSub, through its function table.
#include <windows.h>
#include <oleauto.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <wchar.h>

#include "engine/EditingArea.h"
#include "engine/EngineBridge.h"
#include "process/Settings.h"
#include "text/JsonString.h"

namespace {

constexpr int kFormatInsertImage = 13;
// The engine's numbered formatting commands end before 20.
constexpr unsigned kFormatCommandCount = 20;
// The font state and the selection come back into buffers of these sizes (characters).
constexpr int kFontStateSize = 128;
constexpr int kSelectionTextSize = 2048;

// A BSTR the engine handed over, freed on every path.
struct OwnedBstr {
    BSTR text = nullptr;
    ~OwnedBstr() { SysFreeString(text); }
};

bool IsBrowserWidget(HWND window) {
    wchar_t name[64];
    return window != nullptr && GetClassNameW(window, name, 64) > 0 &&
           wcsncmp(name, L"Chrome_WidgetWin_", 17) == 0;
}

class EngineLibraryArea final : public EditingArea {
public:
    explicit EngineLibraryArea(PmEdgeHandle instance) : instance_(instance) {}
    ~EngineLibraryArea() override {
        if (Engine()) Engine()->DestroyEdge(instance_);
    }
    EngineLibraryArea(const EngineLibraryArea&) = delete;
    EngineLibraryArea& operator=(const EngineLibraryArea&) = delete;

    Traits traits() const override {
        Traits t;
        t.bodyEditableByAttribute = (Settings().detail & kDetailEdgeDesignMode) == 0;
        t.comparesSourceForModified = true;
        t.focusByTab = true;
        return t;
    }

    HWND Window() override { return nullptr; }

    void Place(int x, int y, int width, int height) override {
        if (Engine()) Engine()->SetEdgeWindowPos(instance_, x, y, width, height);
    }

    void Zoom(int percent) override {
        if (Engine()) Engine()->SetZoom(instance_, percent);
    }

    void Navigate(const wchar_t* url) override {
        shownUrl_ = url ? url : L"";
        if (Engine()) Engine()->NavigateW(instance_, url);
    }

    bool HasSelection() override { return Engine() && Engine()->IsSelecting(instance_) != 0; }
    bool IsBusy() override { return false; }

    // The engine gives the source as a JSON string literal.
    HRESULT ReadDocument(std::wstring* html) override {
        if (!Engine()) return E_FAIL;
        OwnedBstr source;
        // The engine waits for a busy page itself (as long as a page may take to start).
        source.text = Engine()->GetDocumentSourceBSTR(instance_);
        // Anything but a string literal (a null while the page changes) is no document.
        if (!source.text || SysStringLen(source.text) == 0 || source.text[0] != L'"')
            return E_FAIL;
        *html = DecodeJsonString(source.text, SysStringLen(source.text));
        return S_OK;
    }

    HRESULT ReadBody(bool caretElement, std::wstring* html) override {
        if (caretElement) return kAreaCannot;
        if (!Engine()) return E_FAIL;
        OwnedBstr body;
        body.text = Engine()->GetBodyInnerHTML(instance_);
        if (!body.text) return E_FAIL;
        html->assign(body.text, SysStringLen(body.text));
        return S_OK;
    }

    HRESULT WriteBody(bool caretElement, const wchar_t* html) override {
        if (caretElement) return kAreaCannot;
        return Engine() && Engine()->ReplaceBodyInnerHTML(instance_, html) ? S_OK : E_FAIL;
    }

    HRESULT ReadBodyOuter(std::wstring*) override { return kAreaCannot; }

    // The engine answers done or not: S_OK or S_FALSE, never an error code. Its commands take
    // text only: a number travels as its decimal digits ("FontSize" 3 as "3").
    HRESULT ExecCommand(const wchar_t* name, bool, const VARIANT* value,
                        VARIANT_BOOL* done) override {
        wchar_t number[16];
        const wchar_t* text = value != nullptr && value->vt == VT_BSTR ? value->bstrVal : nullptr;
        if (value != nullptr && value->vt == VT_I4) {
            wsprintfW(number, L"%u", static_cast<unsigned>(value->lVal));
            text = number;
        }
        const bool ran = Engine() != nullptr && Engine()->ExecCommandValue(instance_, name, text);
        if (done != nullptr) *done = ran ? VARIANT_TRUE : VARIANT_FALSE;
        return ran ? S_OK : S_FALSE;
    }

    HRESULT InsertText(const wchar_t* text) override {
        if (Engine()) Engine()->InsertTextAtCaret(instance_, text);
        return S_OK;
    }

    HRESULT InsertImage(const wchar_t* path) override {
        return Engine() && Engine()->ExecFormatCommand(instance_, kFormatInsertImage, path)
                   ? S_OK
                   : E_FAIL;
    }

    HRESULT InsertHtml(const wchar_t* html) override {
        return Engine() && Engine()->InsertHtmlAtCaret(instance_, html) ? S_OK : E_FAIL;
    }

    HRESULT FindText(const wchar_t*, bool* found) override {
        *found = false;
        return kAreaCannot;
    }

    HRESULT GetCharset(std::wstring*) override { return kAreaCannot; }
    HRESULT PutCharset(const wchar_t*) override { return kAreaCannot; }
    bool HasDocument() override { return true; }
    // The engine's content windows are the browser's own widgets.
    bool IsContentWindow(HWND window) override { return IsBrowserWidget(window); }
    HRESULT GetCaretLocation(POINT*) override { return kAreaCannot; }
    HRESULT RestoreSelection() override {
        return Engine() && Engine()->RestoreSelection(instance_) ? S_OK : E_FAIL;
    }

    HRESULT TranslateAccelerator(const MSG*) override { return kAreaCannot; }

    void Show(bool visible) override {
        if (Engine()) Engine()->ShowHide(instance_, visible ? 1 : 0);
    }

    void LeaveDesignMode() override {}

    // The engine reports no URL; mail content cannot navigate, so the shown document is the
    // one the editor navigated to last.
    HRESULT CurrentUrl(std::wstring* url) override {
        if (shownUrl_.empty()) return kAreaCannot;
        *url = shownUrl_;
        return S_OK;
    }

    // The engine's own print command: it lays the page out, asks for the printer and sends the
    // job, and stays busy until that is over.
    HRESULT Print(bool, HWND) override {
        return Engine() && Engine()->ProcessCommand(instance_, PM_EDGE_CMD_PRINT) ? S_OK
                                                                                    : E_FAIL;
    }
    bool IsPrinting() override {
        return Engine() && Engine()->IsCommandExecuting(instance_) != 0;
    }

    const char* PreSaveLogLine() override { return nullptr; }

    std::string WriteFailureText(bool, HRESULT) override { return "ReplaceBodyInnerHTML failed"; }

    HRESULT ReadCaretFormat(CaretFormat* format) override {
        if (!Engine()) return E_FAIL;
        wchar_t state[kFontStateSize];
        if (!Engine()->GetFontFaceSize(instance_, state, kFontStateSize)) return E_FAIL;
        state[kFontStateSize - 1] = 0;
        ParseFontFaceSize(state, format);
        StatesFromStyle(format);
        return S_OK;
    }

    HRESULT QueryCommandEnabled(const wchar_t*, bool*) override { return kAreaCannot; }

    HRESULT RunFormatCommand(unsigned k, const wchar_t* argument) override {
        if (!Engine() || k >= kFormatCommandCount) return kAreaCannot;
        return Engine()->ExecFormatCommand(instance_, static_cast<int>(k), argument) ? S_OK
                                                                                    : E_FAIL;
    }

    // The engine answers the selection as a JSON string literal; an escaped quote inside it is
    // text, not its end.
    HRESULT GetSelectedText(std::wstring* text) override {
        text->clear();
        if (!Engine()) return E_FAIL;
        std::wstring literal(kSelectionTextSize, L'\0');
        if (!Engine()->GetSelectionText(instance_, literal.data(), kSelectionTextSize))
            return S_FALSE;
        literal.resize(wcsnlen(literal.c_str(), kSelectionTextSize));
        *text = DecodeJsonString(literal.c_str(), literal.size());
        return text->empty() ? S_FALSE : S_OK;
    }

    HRESULT RunBrowserCommand(BrowserCommand command) override {
        const wchar_t* name = nullptr;
        switch (command) {
            case BrowserCommand::Undo: name = L"undo"; break;
            case BrowserCommand::Redo: name = L"redo"; break;
            case BrowserCommand::SelectAll: name = L"selectAll"; break;
            case BrowserCommand::Find: return kAreaCannot;
        }
        return Engine() && Engine()->ExecCommandValue(instance_, name, nullptr) ? S_OK : E_FAIL;
    }

    // The engine's own keys reach it from its window; the editor sends it none.
    HRESULT PressCaretKey(UINT, bool, bool) override { return kAreaCannot; }

    void* EngineObject(EngineKind kind) override {
        return kind == EngineKind::Library ? instance_ : nullptr;
    }

private:
    PmEdgeHandle instance_;
    std::wstring shownUrl_;
};

}  // namespace

std::unique_ptr<EditingArea> MakeEngineLibraryArea(PmEdgeHandle instance) {
    if (instance == nullptr) return nullptr;
    return std::make_unique<EngineLibraryArea>(instance);
}

PmEdgeHandle EngineInstanceOf(EditingArea* area) {
    if (area == nullptr) return nullptr;
    return static_cast<PmEdgeHandle>(area->EngineObject(EditingArea::EngineKind::Library));
}
