// CEditorBrowser: the IE-engine editing view of an editor window. It hosts the document layer
// (platform/htmlview) in a view window whose inner window has the class
// "Internet Explorer_Server", turns each completed document into an editable one, and answers
// the document questions the editor window asks of the IE engine.
#pragma once

#include <windows.h>
#include <oleauto.h>

struct EditorWindow;
namespace pmv {
class Document;
}

class CEditorBrowser {
public:
    // Makes the view as a child of parent with the given style and extended style over rect
    // (parent's client coordinates). Null when the view or its browser cannot be started.
    static CEditorBrowser* Create(EditorWindow* owner, HWND parent, const RECT& rect, DWORD style,
                                  DWORD exStyle);
    ~CEditorBrowser();  // destroys the view window
    CEditorBrowser(const CEditorBrowser&) = delete;
    CEditorBrowser& operator=(const CEditorBrowser&) = delete;

    HWND Window() const;        // the view window, child of the parent given to Create
    HWND ServerWindow() const;  // its "Internet Explorer_Server" descendant, the focus target
    EditorWindow* Owner() const;

    // The current document, or null when none has loaded.
    pmv::Document* GetDocument();
    HRESULT Navigate(const wchar_t* url);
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

private:
    struct Impl;
    explicit CEditorBrowser(Impl* impl);
    Impl* impl_;
};
