// The editing area of an editor window, whichever engine draws it: the IE-engine view
// (CEditorBrowser) or the engine library (PmHtmleEdgeSub). The document and window code ask
// this interface, never the engine behind it; what the two engines do differently is either
// inside an implementation or told by its traits.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <string>

#include "PmHtmleEdgeSubApi.h"
#include "engine/CaretFormat.h"

class CEditorBrowser;

// Calls an engine cannot answer fail with this.
inline constexpr HRESULT kAreaCannot = E_NOTIMPL;

class EditingArea {
public:
    // What the editor does around an area, where the engines differ.
    struct Traits {
        // The body carries contenteditable while edited (instead of the document's design
        // mode): it is added before loading and taken off again when the document is read.
        bool bodyEditableByAttribute = false;
        // The engine keeps no modified flag of its own: the editor compares the document read
        // back with the one it loaded and tells the host.
        bool comparesSourceForModified = false;
        // The document can be read and written in pieces (the caret's element, the body's
        // outer HTML, the charset, a search, a marker at the caret); without it the picture
        // check always looks at the whole body and the editor's extras that need a document
        // (charset follow-up, replacing the mail, the caret hand-back, attachment offers) stay
        // off.
        bool documentAccess = false;
        // The area lives as long as its window and may be parked with it for another mail;
        // otherwise it goes when the editor closes and is only hidden when the editor hides.
        bool parksWithWindow = false;
        // The web content takes the focus from a Tab the editor types into it, and hands a Tab
        // at its edge back through the engine's move-focus notice.
        bool focusByTab = false;
        // The editor's own pastes (as quotation, as plain text) put what they paste on the
        // clipboard and run the area's paste, putting the user's clipboard back afterwards;
        // otherwise they build HTML from the clipboard's text and insert it at the caret.
        bool pastesRewrittenClipboard = false;
    };

    virtual ~EditingArea() = default;
    virtual Traits traits() const = 0;

    // The area's window in the editor's client; null while it has none.
    virtual HWND Window() = 0;
    virtual void Place(int x, int y, int width, int height) = 0;
    virtual void Zoom(int percent) = 0;
    virtual void Navigate(const wchar_t* url) = 0;
    virtual bool HasSelection() = 0;
    // A navigation or load still runs.
    virtual bool IsBusy() = 0;

    // The whole document as the host gets it back (before the editor restores its prolog).
    virtual HRESULT ReadDocument(std::wstring* html) = 0;
    // The body's inner HTML, or the outer HTML of the element at the caret.
    virtual HRESULT ReadBody(bool caretElement, std::wstring* html) = 0;
    virtual HRESULT WriteBody(bool caretElement, const wchar_t* html) = 0;
    virtual HRESULT ReadBodyOuter(std::wstring* html) = 0;
    // A named editing command of the engine ("Bold", "InsertImage", ...) with its argument in
    // value (a BSTR, a 4-byte integer such as the HTML size of "FontSize", or none); *done, when
    // asked for, as the engine reports it.
    virtual HRESULT ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value,
                                VARIANT_BOOL* done) = 0;
    // Text at the caret; line breaks become new paragraphs as if typed.
    virtual HRESULT InsertText(const wchar_t* text) = 0;
    virtual HRESULT InsertImage(const wchar_t* path) = 0;
    // HTML at the caret (replacing a selection); S_OK when the engine took it.
    virtual HRESULT InsertHtml(const wchar_t* html) = 0;
    // S_OK and *found, the match selected and scrolled into view.
    virtual HRESULT FindText(const wchar_t* text, bool* found) = 0;
    virtual HRESULT GetCharset(std::wstring* charset) = 0;
    virtual HRESULT PutCharset(const wchar_t* charset) = 0;
    // A document is shown that the editor can work on.
    virtual bool HasDocument() = 0;
    // A window of the area's web content that keeps its own keys (a Tab at its edge comes back
    // through the engine's move-focus notice instead of the editor's field walk).
    virtual bool IsContentWindow(HWND window) = 0;
    // The caret in the area window's client coordinates: S_OK when it is shown, S_FALSE when
    // it is hidden.
    virtual HRESULT GetCaretLocation(POINT* point) = 0;
    // Puts back the selection the content had when it lost the focus.
    virtual HRESULT RestoreSelection() = 0;
    // Offers a key message to the area's document first: S_OK when it took the key.
    virtual HRESULT TranslateAccelerator(const MSG* message) = 0;
    virtual void Show(bool visible) = 0;
    // Ends design mode of the shown document before another is loaded over it.
    virtual void LeaveDesignMode() = 0;
    // The URL of the document shown, as it was navigated to.
    virtual HRESULT CurrentUrl(std::wstring* url) = 0;
    // Prints the document shown: laid out for print media, then either sent to the printer the
    // user chooses in the system's print dialog (owned by owner) or, for a preview, shown page
    // by page in the preview window first. S_FALSE when the user cancelled.
    virtual HRESULT Print(bool preview, HWND owner) = 0;
    // A print started by Print still runs (the dialog is open or the job is being sent).
    virtual bool IsPrinting() = 0;
    // The line the host's log gets before a save, or null.
    virtual const char* PreSaveLogLine() = 0;
    // The text of a failed WriteBody for the host's log.
    virtual std::string WriteFailureText(bool caretElement, HRESULT hr) = 0;

    // --- the command set's operations ---------------------------------------------------------
    // The font and formatting at the caret with the states of format->stateNames, in one read of
    // the engine. A failure leaves the caller's view of the caret as it was.
    virtual HRESULT ReadCaretFormat(CaretFormat* format) = 0;
    // Whether the engine has the named command enabled now; kAreaCannot when it cannot tell.
    virtual HRESULT QueryCommandEnabled(const wchar_t* name, bool* enabled) = 0;
    // Command index k of the editor's command set through the engine's own numbered formatting
    // commands (argument: the link's URL, the picture's path, or null): S_OK when the engine
    // took it; kAreaCannot (or a failure) sends the editor on to the named command.
    virtual HRESULT RunFormatCommand(unsigned k, const wchar_t* argument) = 0;
    // The selected text (S_OK), or S_FALSE with an empty text when nothing is selected.
    virtual HRESULT GetSelectedText(std::wstring* text) = 0;
    // The browser's own commands around the document; kAreaCannot where the engine has none.
    enum class BrowserCommand { Undo, Redo, SelectAll, Find };
    virtual HRESULT RunBrowserCommand(BrowserCommand command) = 0;
    // A caret or scroll key pressed in the document as the user would press it: Ctrl shown down
    // or up, Shift released or left as it is, Alt released; kAreaCannot where the engine takes
    // no keys from the editor.
    virtual HRESULT PressCaretKey(UINT key, bool ctrlDown, bool releaseShift) = 0;

    // The engine object behind the area when it is over the engine asked for, else null. Only
    // IeViewOf and EngineInstanceOf below ask; a virtual call works across the editor library
    // and a test program, where a cast would not.
    enum class EngineKind { IeView, Library };
    virtual void* EngineObject(EngineKind kind) = 0;
};

class EditingAreaEvents;

// The area over the IE-engine view: the view is made as a child of parent over rect (parent's
// client coordinates) and belongs to the area. Null when the view or its browser cannot start.
std::unique_ptr<EditingArea> CreateIeViewArea(EditingAreaEvents* events, HWND parent,
                                              const RECT& rect, DWORD style, DWORD exStyle);
// The area over an instance of the engine library; the instance belongs to the area and is
// destroyed with it.
std::unique_ptr<EditingArea> MakeEngineLibraryArea(PmEdgeHandle instance);

// The engine object behind an area, for the engine code and its tests: null when the area is
// over the other engine (or null).
CEditorBrowser* IeViewOf(EditingArea* area);
PmEdgeHandle EngineInstanceOf(EditingArea* area);
