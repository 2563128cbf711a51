// CEditorBrowser: the IE-engine editing view of an editor window. It hosts the document layer
// (platform/htmlview) in a view window whose inner window has the class
// "Internet Explorer_Server", turns each completed document into an editable one, and answers
// the document questions the editor window asks of the IE engine.
#pragma once

#include <string>

#include <windows.h>
#include <oleauto.h>

class CDocHostUIHandler;
class EditingAreaEvents;
struct IDropTarget;
namespace pmv {
class Document;
}

class CEditorBrowser {
public:
    // Makes the view as a child of parent with the given style and extended style over rect
    // (parent's client coordinates). Null when the view or its browser cannot be started.
    // events, when not null, must outlive the view.
    static CEditorBrowser* Create(EditingAreaEvents* events, HWND parent, const RECT& rect,
                                  DWORD style, DWORD exStyle);
    ~CEditorBrowser();  // destroys the view window and lets go of its COM objects
    CEditorBrowser(const CEditorBrowser&) = delete;
    CEditorBrowser& operator=(const CEditorBrowser&) = delete;

    HWND Window() const;        // the view window, child of the parent given to Create
    HWND ServerWindow() const;  // its "Internet Explorer_Server" descendant, the focus target
    EditingAreaEvents* Events() const;
    // The drop target registered on the server window, and the UI handler given to each
    // document (null until the first document completed); the view holds a reference to each.
    IDropTarget* DropTarget() const;
    CDocHostUIHandler* UIHandler() const;

    // The current document, or null when none has loaded.
    pmv::Document* GetDocument();
    // Every navigation is timed for the slow-display check of its document.
    HRESULT Navigate(const wchar_t* url);
    // A named command of the document with the host's log line; E_FAIL (and a log line) when
    // there is no document, so a command that did not run is never reported as done.
    HRESULT ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value, VARIANT_BOOL* done);
    // The browser's Busy property: a navigation or document load is still running.
    bool IsBusy();
    // How many navigations the document started by itself (refresh, location, form) and the
    // view refused, keeping the mail in place.
    unsigned RefusedNavigations() const;
    // 1 when the selection type is "Control", or "Text" with a non-empty range text; else 0.
    int HasSelection();
    // The display services' caret: a hidden caret is shown once. S_OK with the caret location
    // in the view's client coordinates when it is visible, S_FALSE when it is not, an error
    // when there is no document.
    HRESULT GetCaretLocation(POINT* clientPoint);
    // The hosted control's in-place active object: S_OK when it translated the key message,
    // S_FALSE when it did not.
    HRESULT TranslateAccelerator(const MSG* message);
    // OLECMDID_OPTICAL_ZOOM with the percentage, without prompting.
    HRESULT OpticalZoom(int percent);
    // OLECMDID_PRINT or OLECMDID_PRINTPREVIEW with the default options.
    HRESULT Print(bool preview);
    // The document laid out for print media, as a PDF document.
    HRESULT PrintToPdf(std::string* pdf);
    // The URL of the document shown.
    HRESULT LocationUrl(std::wstring* url);

    // Called once per completed document: prepares it and tells the events.
    void OnDocumentComplete(const wchar_t* url);

private:
    struct Impl;
    explicit CEditorBrowser(Impl* impl);
    Impl* impl_;
};
