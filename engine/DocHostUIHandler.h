// CDocHostUIHandler: the editor's answers to the document's user-interface questions; the
// context menu is the editor's own, everything else keeps the document's defaults.
#pragma once

#include <windows.h>
#include <mshtmhst.h>

// Held by pointer only; the handler does not own the view.
class CEditorBrowser;

// A reference-counted COM object: created with one reference and deleted by its last Release.
// Detach clears the view so that questions arriving after the view has gone fall back to the
// document's defaults.
class CDocHostUIHandler : public IDocHostUIHandler {
public:
    // Starts with one reference, the creator's.
    explicit CDocHostUIHandler(CEditorBrowser* view) : view_(view) {}
    // The view is going: later questions get the document's defaults.
    void Detach() { view_ = nullptr; }
    CDocHostUIHandler(const CDocHostUIHandler&) = delete;
    CDocHostUIHandler& operator=(const CDocHostUIHandler&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown*,
                                              IDispatch*) override;
    // S_FALSE leaves the DOCHOSTUIINFO unfilled by the host.
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                     IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
        return S_FALSE;
    }
    // These notifications are acknowledged with S_OK and ignored.
    HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override {
        return S_OK;
    }
    // S_FALSE passes every key on to the document untranslated.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override {
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override;
    // E_NOTIMPL keeps the document's own drop target in place of any host replacement.
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** dispatch) override;
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override;
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override;

private:
    // Private so that the object cannot live on the stack or be deleted directly; only Release
    // ends it.
    virtual ~CDocHostUIHandler() = default;
    // The creator's reference; changed only through the interlocked calls.
    LONG references_ = 1;
    // Not owned; null after Detach, which ShowContextMenu checks before every use.
    CEditorBrowser* view_;
};
