// The editing area over the IE-engine view: the document calls of platform/htmlview.
#include <windows.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EditingArea.h"
#include "engine/EditorBrowser.h"
#include "platform/PrintJob.h"
#include "platform/htmlview/HtmlView.h"

namespace {

// The name Print hands to PrintPdfDocument with each PDF it sends when no preview is asked for.
constexpr wchar_t kPrintTitle[] = L"PmHtmlEdit";
// Keystroke lParam values for the Enter that SendReturnKeystrokes replays: the low word is a
// repeat count of 1, and the up value also sets the top two bits, which in a WM_KEYUP mark the key
// as down before and now released.
constexpr LPARAM kReturnDown = 0x001C0001;
constexpr LPARAM kReturnUp = static_cast<LPARAM>(0xC01C0001u);

// Replays one typed Enter as key down, the character 13 and key up; SendMessageW returns only
// after the target has handled each message, so the view has finished the break before InsertText
// inserts the next line.
void SendReturnKeystrokes(HWND target) {
    SendMessageW(target, WM_KEYDOWN, VK_RETURN, kReturnDown);
    SendMessageW(target, WM_CHAR, 13, kReturnDown);
    SendMessageW(target, WM_KEYUP, VK_RETURN, kReturnUp);
}

// Wraps the CEditorBrowser it owns in the EditingArea calls; nearly every document call asks the
// view for its document anew and gives E_FAIL when there is none, so no document pointer is kept
// between calls.
class IeViewArea final : public EditingArea {
public:
    explicit IeViewArea(CEditorBrowser* view) : view_(view) {}

    // Capabilities the shared editor code reads for this engine; fields not set here keep the
    // defaults of Traits.
    Traits traits() const override {
        Traits t;
        t.documentAccess = true;
        t.parksWithWindow = true;
        t.pastesRewrittenClipboard = true;
        return t;
    }

    HWND Window() override { return view_->Window(); }

    void Place(int x, int y, int width, int height) override {
        // SWP_NOZORDER keeps the window's place in the stacking order and SWP_NOACTIVATE moves it
        // without taking activation.
        SetWindowPos(view_->Window(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Zoom(int percent) override {
        view_->OpticalZoom(percent);  // a view that refuses keeps its zoom
    }

    void Navigate(const wchar_t* url) override { view_->Navigate(url); }
    bool HasSelection() override { return view_->HasSelection() != 0; }
    bool IsBusy() override { return view_->IsBusy(); }

    // The document's top element as outer HTML; E_FAIL with no document, otherwise the document's
    // own result.
    HRESULT ReadDocument(std::wstring* html) override {
        pmv::Document* document = view_->GetDocument();
        return document ? document->GetTopOuterHtml(html) : E_FAIL;
    }

    // caretElement chooses the outer HTML of the element at the caret over the body's inner HTML;
    // WriteBody makes the same choice, so a read, edit and write round trip replaces the same
    // span.
    HRESULT ReadBody(bool caretElement, std::wstring* html) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        return caretElement ? document->GetCaretElementOuterHtml(html)
                            : document->GetBodyInnerHtml(html);
    }

    HRESULT WriteBody(bool caretElement, const wchar_t* html) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        return caretElement ? document->PutCaretElementOuterHtml(html)
                            : document->PutBodyInnerHtml(html);
    }

    // The body including its own tag and attributes, which ReadBody leaves out.
    HRESULT ReadBodyOuter(std::wstring* html) override {
        pmv::Document* document = view_->GetDocument();
        return document ? document->GetBodyOuterHtml(html) : E_FAIL;
    }

    HRESULT ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value,
                        VARIANT_BOOL* done) override {
        // All four arguments go to the view unchanged, showUi included, and its HRESULT comes back
        // as is.
        return view_->ExecCommand(name, showUi, value, done);
    }

    HRESULT InsertText(const wchar_t* text) override {
        pmv::Document* document = view_->GetDocument();
        bool visible = false;
        // Fails when there is no document or it cannot report caret visibility.
        if (!document || FAILED(document->IsCaretVisible(&visible))) return E_FAIL;
        // The view takes text a line at a time; a typed Enter makes each new paragraph, as the
        // editing rules of the document would for the user.
        const std::wstring wide(text);
        // The window the Enter keystrokes go to, fetched once for the whole text.
        HWND server = view_->ServerWindow();
        size_t at = 0;
        // Example: "a\r\nb\n" inserts "a", steps past CR LF, sends Enter, inserts "b", steps past
        // LF and sends Enter, then ends with at at the size; an empty text runs no pass and "\n\n"
        // sends two Enters and inserts nothing.
        while (at < wide.size()) {
            size_t end = at;
            while (end < wide.size() && wide[end] != L'\r' && wide[end] != L'\n') ++end;
            if (end > at) document->InsertTextAtCaret(wide.substr(at, end - at).c_str());
            if (end >= wide.size()) break;
            // A CR LF pair counts as one break; a lone CR or a lone LF is one break each.
            end += (wide[end] == L'\r' && end + 1 < wide.size() && wide[end + 1] == L'\n') ? 2 : 1;
            SendReturnKeystrokes(server);
            at = end;
        }
        return S_OK;
    }

    // The path goes over as a new BSTR in a VT_BSTR VARIANT, and VariantClear frees it whatever
    // the call returned; a failing HRESULT passes through, and a success the command did not carry
    // out becomes E_FAIL.
    HRESULT InsertImage(const wchar_t* path) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(path);
        VARIANT_BOOL done = VARIANT_FALSE;
        const HRESULT hr = document->ExecCommand(L"InsertImage", false, &value, &done);
        VariantClear(&value);
        if (FAILED(hr)) return hr;
        return done == VARIANT_TRUE ? S_OK : E_FAIL;
    }

    // The same VARIANT handling as InsertImage, with the HTML passed to the insertHTML command.
    HRESULT InsertHtml(const wchar_t* html) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(html);
        VARIANT_BOOL done = VARIANT_FALSE;
        const HRESULT hr = document->ExecCommand(L"insertHTML", false, &value, &done);
        VariantClear(&value);
        if (FAILED(hr)) return hr;
        return done == VARIANT_TRUE ? S_OK : E_FAIL;
    }

    // Looks for the text in a new range from the document; on a match the range is selected and
    // scrolled into view, while a failed range or search is reported only as found false with
    // S_OK.
    HRESULT FindText(const wchar_t* text, bool* found) override {
        *found = false;
        pmv::Document* document = view_->GetDocument();
        if (!document) return S_OK;  // nothing shown: nothing found
        std::unique_ptr<pmv::TextRange> range;
        if (SUCCEEDED(document->CreateRange(&range)) && range &&
            SUCCEEDED(range->FindText(text, false, found)) && *found) {
            range->Select();
            range->ScrollIntoView(true);
        }
        return S_OK;
    }

    // Reading and writing the charset both go straight to the document, E_FAIL without one.
    HRESULT GetCharset(std::wstring* charset) override {
        pmv::Document* document = view_->GetDocument();
        return document ? document->GetCharset(charset) : E_FAIL;
    }

    HRESULT PutCharset(const wchar_t* charset) override {
        pmv::Document* document = view_->GetDocument();
        return document ? document->PutCharset(charset) : E_FAIL;
    }

    bool HasDocument() override { return view_->GetDocument() != nullptr; }
    // No window counts as a content window for this view.
    bool IsContentWindow(HWND) override { return false; }
    HRESULT GetCaretLocation(POINT* point) override { return view_->GetCaretLocation(point); }
    // This engine offers no selection to restore.
    HRESULT RestoreSelection() override { return kAreaCannot; }

    HRESULT TranslateAccelerator(const MSG* message) override {
        return view_->TranslateAccelerator(message);
    }

    // SW_SHOWNA shows the view without activating it.
    void Show(bool visible) override { ShowWindow(view_->Window(), visible ? SW_SHOWNA : SW_HIDE); }

    void LeaveDesignMode() override {
        // Without a document nothing changes.
        if (pmv::Document* document = view_->GetDocument()) document->PutDesignMode(L"Off");
    }

    HRESULT CurrentUrl(std::wstring* url) override { return view_->LocationUrl(url); }

    // A preview is the laid-out document beside the view's profile (LastPrintFile).
    HRESULT Print(bool preview, HWND owner) override {
        // A preview goes to the view's own print; a real print first renders the document into a
        // PDF in memory and returns the view's error before anything reaches PrintPdfDocument.
        if (preview) return view_->Print(true);
        std::string pdf;
        const HRESULT hr = view_->PrintToPdf(&pdf);
        return FAILED(hr) ? hr : PrintPdfDocument(owner, pdf, kPrintTitle);
    }

    // The view prints before Print returns.
    bool IsPrinting() override { return false; }

    const char* PreSaveLogLine() override { return "HtmlEditor: PreSaveMail"; }

    // Example: caretElement true and hr 0x80004005 give "put_outerHTML failed, code=80004005", 35
    // characters, well inside the 64-byte buffer.
    std::string WriteFailureText(bool caretElement, HRESULT hr) override {
        char line[64];
        snprintf(line, sizeof line, "%s failed, code=%08X",
                 caretElement ? "put_outerHTML" : "put_innerHTML", static_cast<unsigned>(hr));
        return line;
    }

    HRESULT ReadCaretFormat(CaretFormat* format) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        // The state names are copied so one GetCaretStyle call answers the font, style, colour and
        // every named state together.
        std::vector<std::wstring> names(format->stateNames.begin(), format->stateNames.end());
        pmv::CaretStyle style;
        std::vector<bool> states;
        const HRESULT hr = document->GetCaretStyle(names, &style, &states);
        if (FAILED(hr)) return hr;
        format->hasFace = true;
        format->face = style.fontName;
        // A size the style cannot give counts as 12 points, as the IE engine's 240 twips.
        format->points = (style.fontSizeTwips > 0 ? style.fontSizeTwips : 240) / 20;
        // 280 twips give 14 points; integer division drops a remainder, so 250 twips also give 12.
        format->hasStyle = true;
        format->bold = style.bold;
        format->italic = style.italic;
        format->underline = style.underline;
        format->strikeout = style.strikeOut;
        format->hasColour = true;
        format->colour = style.textColor;
        // Each name starts at -1, and only as many as both lists hold get 1 or 0: with three names
        // and two answers the third stays -1.
        format->states.assign(format->stateNames.size(), -1);
        for (size_t i = 0; i < states.size() && i < format->states.size(); ++i)
            format->states[i] = states[i] ? 1 : 0;
        return S_OK;
    }

    HRESULT QueryCommandEnabled(const wchar_t* name, bool* enabled) override {
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = document->QueryCommandEnabled(name, &answer);
        // On failure enabled is left as the caller set it.
        if (SUCCEEDED(hr)) *enabled = answer == VARIANT_TRUE;
        return hr;
    }

    // The IE engine has no numbered formatting commands: the editor names each command.
    HRESULT RunFormatCommand(unsigned, const wchar_t*) override { return kAreaCannot; }

    HRESULT GetSelectedText(std::wstring* text) override {
        // Cleared first so every failing or empty path leaves no old text; S_FALSE means no
        // selection or an empty one.
        text->clear();
        pmv::Document* document = view_->GetDocument();
        if (!document) return E_FAIL;
        if (!view_->HasSelection()) return S_FALSE;
        std::unique_ptr<pmv::TextRange> range;
        HRESULT hr = document->CreateRange(&range);
        // The range is read only when it was created, so hr carries whichever step failed first.
        if (SUCCEEDED(hr)) hr = range->GetText(text);
        if (FAILED(hr)) return hr;
        return text->empty() ? S_FALSE : S_OK;
    }

    HRESULT RunBrowserCommand(BrowserCommand command) override {
        pmv::Document* document = view_->GetDocument();
        // Checked here even though DocumentCommand goes through the view, so a view without a
        // document gives E_FAIL for every command but Find.
        if (!document) return E_FAIL;
        switch (command) {
            case BrowserCommand::Undo: return DocumentCommand(L"Undo");
            case BrowserCommand::Redo: return DocumentCommand(L"Redo");
            case BrowserCommand::SelectAll: return DocumentCommand(L"SelectAll");
            // The view has no find dialog of its own.
            case BrowserCommand::Find: return kAreaCannot;
        }
        // Reached only for a value outside the enum's four cases.
        return kAreaCannot;
    }

    // Sends one key press with the Ctrl state the caller asks for: the thread's keyboard state is
    // copied, left Ctrl and generic Ctrl set to 0x80 (down) or cleared, right Ctrl and all Alt
    // keys cleared, and Shift cleared only when releaseShift is set, so otherwise it keeps the
    // user's real state.
    HRESULT PressCaretKey(UINT key, bool ctrlDown, bool releaseShift) override {
        HWND server = view_->ServerWindow();
        if (!server) return E_FAIL;
        // The view reads the modifiers from the thread's keyboard state, as for a typed key.
        BYTE saved[256], keys[256];
        if (!GetKeyboardState(saved)) return E_FAIL;
        memcpy(keys, saved, sizeof keys);
        const BYTE ctrl = ctrlDown ? 0x80 : 0;
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl;
        keys[VK_RCONTROL] = 0;
        keys[VK_MENU] = keys[VK_LMENU] = keys[VK_RMENU] = 0;
        if (releaseShift) keys[VK_SHIFT] = keys[VK_LSHIFT] = keys[VK_RSHIFT] = 0;
        SetKeyboardState(keys);
        // Both messages are sent synchronously so the view reads the altered state while handling
        // them; the up lParam sets bits 30 and 31, previously down and released.
        SendMessageW(server, WM_KEYDOWN, key, 1);
        SendMessageW(server, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        // Puts back the state read before, so the user's real modifiers hold again after the key.
        SetKeyboardState(saved);
        return S_OK;
    }

    void* EngineObject(EngineKind kind) override {
        // The pointer stays owned by this area and is valid only while the area lives; any other
        // kind gets nullptr.
        return kind == EngineKind::IeView ? view_.get() : nullptr;
    }

private:
    // A document command as the view's command target runs it (undo, redo, select all).
    HRESULT DocumentCommand(const wchar_t* name) {
        VARIANT_BOOL done = VARIANT_FALSE;
        const HRESULT hr = view_->ExecCommand(name, false, nullptr, &done);
        if (FAILED(hr)) return hr;
        // A command the view ran but did not carry out gives S_FALSE here, where InsertImage and
        // InsertHtml turn the same case into E_FAIL.
        return done == VARIANT_TRUE ? S_OK : S_FALSE;
    }

    // The view is destroyed with the area.
    std::unique_ptr<CEditorBrowser> view_;
};

}  // namespace

std::unique_ptr<EditingArea> CreateIeViewArea(EditingAreaEvents* events, HWND parent,
                                              const RECT& rect, DWORD style, DWORD exStyle) {
    // nullptr when the view cannot be created; otherwise the new area takes ownership of the view.
    CEditorBrowser* view = CEditorBrowser::Create(events, parent, rect, style, exStyle);
    if (view == nullptr) return nullptr;
    return std::make_unique<IeViewArea>(view);
}

CEditorBrowser* IeViewOf(EditingArea* area) {
    // nullptr for a null area and for any area whose EngineObject gives nothing for IeView.
    if (area == nullptr) return nullptr;
    return static_cast<CEditorBrowser*>(area->EngineObject(EditingArea::EngineKind::IeView));
}
