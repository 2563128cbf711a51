// CEditorBrowser: the view on the document layer and the editor's questions to it.
#include "engine/EditorBrowser.h"

#include <wrl/client.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/DocHostUIHandler.h"
#include "engine/DocumentComplete.h"
#include "engine/DropTarget.h"
#include "engine/EditingAreaEvents.h"
#include "process/ProcessState.h"
#include "platform/htmlview/HtmlView.h"
#include "text/ExtSjis.h"

using Microsoft::WRL::ComPtr;

// State behind CEditorBrowser: the view is owned outright, while the drop target and UI handler
// are COM objects whose references the Impl holds and which others may also hold.
struct CEditorBrowser::Impl {
    EditingAreaEvents* events = nullptr;
    std::unique_ptr<pmv::View> view;
    ComPtr<CDropTarget> dropTarget;
    ComPtr<CDocHostUIHandler> uiHandler;
    bool dropRegistered = false;
    bool caretShown = false;
    DWORD navigationStart = 0;  // 0 when no navigation is timed
};

// The view is made first, so a failure returns null with nothing else allocated; the completion
// callback captures the raw browser pointer, which the destructor clears before the browser goes.
CEditorBrowser* CEditorBrowser::Create(EditingAreaEvents* events, HWND parent, const RECT& rect,
                                       DWORD style, DWORD exStyle) {
    HRESULT error = S_OK;
    std::unique_ptr<pmv::View> view = pmv::View::Create(parent, rect, style, exStyle, &error);
    if (!view) {
        HostLog(0, "HtmlEditor: editing view not created, error %lX",
                static_cast<unsigned long>(error));
        return nullptr;
    }
    auto* impl = new Impl;
    impl->events = events;
    impl->view = std::move(view);
    auto* browser = new CEditorBrowser(impl);
    impl->view->SetDocumentComplete(
        [browser](const std::wstring& url) { browser->OnDocumentComplete(url.c_str()); });
    // Only files may be dropped into the editing area; the drop target takes them to the host.
    if (events != nullptr) {
        // CDropTarget starts at zero references; assigning it to the ComPtr adds the Impl's one.
        impl->dropTarget = new CDropTarget(events);
        // A failed registration still yields a working browser that takes no drops; the flag keeps
        // the destructor from revoking a registration that never happened.
        impl->dropRegistered =
            SUCCEEDED(RegisterDragDrop(impl->view->ServerWindow(), impl->dropTarget.Get()));
    }
    return browser;
}

CEditorBrowser::CEditorBrowser(Impl* impl) : impl_(impl) {}

// Teardown order: revoke the drop target so no drop arrives mid-teardown, clear the completion
// callback that points at this object, detach the COM objects outsiders may still hold, then
// destroy the view before the Impl.
CEditorBrowser::~CEditorBrowser() {
    if (impl_->dropRegistered) RevokeDragDrop(impl_->view->ServerWindow());
    impl_->view->SetDocumentComplete(nullptr);
    // Whoever still holds one of them finds it detached from the editor.
    if (impl_->dropTarget) impl_->dropTarget->Detach();
    if (impl_->uiHandler) impl_->uiHandler->Detach();
    impl_->view.reset();
    delete impl_;
}

HWND CEditorBrowser::Window() const { return impl_->view->Window(); }
HWND CEditorBrowser::ServerWindow() const { return impl_->view->ServerWindow(); }
EditingAreaEvents* CEditorBrowser::Events() const { return impl_->events; }
IDropTarget* CEditorBrowser::DropTarget() const { return impl_->dropTarget.Get(); }
CDocHostUIHandler* CEditorBrowser::UIHandler() const { return impl_->uiHandler.Get(); }
pmv::Document* CEditorBrowser::GetDocument() { return impl_->view->GetDocument(); }
bool CEditorBrowser::IsBusy() { return impl_->view->Busy(); }

unsigned CEditorBrowser::RefusedNavigations() const {
    return impl_->view ? impl_->view->RefusedNavigations() : 0;
}

HRESULT CEditorBrowser::Navigate(const wchar_t* url) {
    // A new document may have its hidden caret shown once again by GetCaretLocation.
    impl_->caretShown = false;
    impl_->navigationStart = GetTickCount();
    // GetTickCount can read 0, which is reserved for no timing; moving it to 1 costs the slow
    // check one millisecond.
    if (impl_->navigationStart == 0) impl_->navigationStart = 1;  // 0 means none
    return impl_->view->Navigate(url);
}

HRESULT CEditorBrowser::ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value,
                                    VARIANT_BOOL* done) {
    pmv::Document* document = GetDocument();
    if (document == nullptr) {
        HostLog(0, "HtmlEditor: ExecCommand GetDocument() failed");
        return E_FAIL;
    }
    HRESULT hr = document->ExecCommand(name, showUi, value, done);
    char narrowName[128];
    WideToTextBounded(narrowName, name, sizeof narrowName);
    HostLog(0, "HtmlEditor: ExecCommand %s, ret=%lX", narrowName, static_cast<unsigned long>(hr));
    return hr;
}

void CEditorBrowser::OnDocumentComplete(const wchar_t* url) {
    EditingAreaEvents* events = impl_->events;
    if (events == nullptr) return;
    // about: pages are the view's own blank states, not the mail; the one exception is the
    // blank page that pending in-memory text was meant for (the body could not go to a file),
    // which would otherwise stay blank and lose the mail on display.
    const bool aboutPage = url != nullptr && _wcsnicmp(url, L"about:", 6) == 0;
    // Returning here leaves navigationStart as it is, so the timing carries over to the next
    // completion that counts.
    if (aboutPage && !events->HasPendingDocument()) return;
    // Read and cleared together: a later completion without a new Navigate is not checked for
    // slowness.
    const DWORD started = std::exchange(impl_->navigationStart, 0);
    pmv::Document* document = GetDocument();
    bool focusInArea = false;
    if (document != nullptr) {
        // The handler is made and given to the document only on the first completion that has a
        // document; Attach adopts the new object's reference without adding one.
        if (!impl_->uiHandler) {
            impl_->uiHandler.Attach(new CDocHostUIHandler(this));
            document->SetUIHandler(impl_->uiHandler.Get());
        }
        // Focus counts as in the area when it is on the editor window, the view window or its
        // server window; it is sampled before the document is prepared.
        HWND focus = GetFocus();
        focusInArea = focus != nullptr && (focus == events->EditorWindowHandle() ||
                                           focus == Window() || focus == ServerWindow());
        // Last, as it may tell the host, whose answer may end this view.
        PrepareViewDocument(document, events);
    }
    std::wstring unused;
    events->TakePendingDocument(&unused);  // a load that left no document drops it too
    if (started != 0) CheckSlowDisplay(started, GetTickCount());
    events->OnDocumentReady(document != nullptr, focusInArea);
}

// A missing document or any failure reads as no selection; a Control selection counts whatever its
// text, while a Text selection counts only when its range text is non-empty.
int CEditorBrowser::HasSelection() {
    pmv::Document* document = GetDocument();
    if (document == nullptr) return 0;
    std::wstring type;
    if (FAILED(document->GetSelectionType(&type))) return 0;
    if (type == L"Control") return 1;
    if (type != L"Text") return 0;
    std::unique_ptr<pmv::TextRange> range;
    std::wstring text;
    if (FAILED(document->CreateRange(&range)) || FAILED(range->GetText(&text))) return 0;
    return text.empty() ? 0 : 1;
}

HRESULT CEditorBrowser::GetCaretLocation(POINT* clientPoint) {
    if (clientPoint == nullptr) return E_POINTER;
    pmv::Document* document = GetDocument();
    if (document == nullptr) return E_FAIL;
    bool visible = false;
    HRESULT hr = document->IsCaretVisible(&visible);
    if (FAILED(hr)) return hr;
    // caretShown limits ShowCaret to once per navigation: if the caret is still hidden after it,
    // this call and later calls that find it hidden return S_FALSE until the next Navigate.
    if (!visible && !impl_->caretShown) {
        impl_->caretShown = true;
        document->ShowCaret();
        hr = document->IsCaretVisible(&visible);
        if (FAILED(hr)) return hr;
    }
    if (!visible) return S_FALSE;
    return document->GetCaretLocation(clientPoint);
}

HRESULT CEditorBrowser::TranslateAccelerator(const MSG* message) {
    return impl_->view->TranslateAccelerator(message);
}

HRESULT CEditorBrowser::OpticalZoom(int percent) { return impl_->view->OpticalZoom(percent); }

HRESULT CEditorBrowser::Print(bool preview) { return impl_->view->Print(preview); }
HRESULT CEditorBrowser::PrintToPdf(std::string* pdf) { return impl_->view->PrintToPdf(pdf); }
HRESULT CEditorBrowser::LocationUrl(std::wstring* url) { return impl_->view->LocationUrl(url); }
