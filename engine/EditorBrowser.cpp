// CEditorBrowser: the view on the document layer and the editor's questions to it.
#include "engine/EditorBrowser.h"

#include <memory>
#include <string>

#include "engine/DocumentComplete.h"
#include "engine/DropTarget.h"
#include "host/ProcessState.h"
#include "platform/htmlview/HtmlView.h"
#include "window/EditorWindow.h"

struct CEditorBrowser::Impl {
    EditorWindow* owner = nullptr;
    std::unique_ptr<pmv::View> view;
    bool dropRegistered = false;
    bool caretShown = false;
};

CEditorBrowser* CEditorBrowser::Create(EditorWindow* owner, HWND parent, const RECT& rect,
                                       DWORD style, DWORD exStyle) {
    HRESULT error = S_OK;
    std::unique_ptr<pmv::View> view = pmv::View::Create(parent, rect, style, exStyle, &error);
    if (!view) {
        HostLog(0, "HtmlEditor: editing view not created, error %lX",
                static_cast<unsigned long>(error));
        return nullptr;
    }
    auto* impl = new Impl;
    impl->owner = owner;
    impl->view = std::move(view);
    auto* browser = new CEditorBrowser(impl);
    impl->view->SetDocumentComplete(
        [browser](const std::wstring& url) { OnViewDocumentComplete(browser, url.c_str()); });
    // Only files may be dropped into the editing area; the drop target takes them to the host.
    if (owner != nullptr) {
        if (owner->dropTarget == nullptr) {
            owner->dropTarget = new CDropTarget(owner);
            owner->dropTarget->AddRef();
        }
        impl->dropRegistered =
            SUCCEEDED(RegisterDragDrop(impl->view->ServerWindow(), owner->dropTarget));
    }
    return browser;
}

CEditorBrowser::CEditorBrowser(Impl* impl) : impl_(impl) {}

CEditorBrowser::~CEditorBrowser() {
    if (impl_->dropRegistered) RevokeDragDrop(impl_->view->ServerWindow());
    impl_->view->SetDocumentComplete(nullptr);
    delete impl_;
}

HWND CEditorBrowser::Window() const { return impl_->view->Window(); }
HWND CEditorBrowser::ServerWindow() const { return impl_->view->ServerWindow(); }
EditorWindow* CEditorBrowser::Owner() const { return impl_->owner; }
pmv::Document* CEditorBrowser::GetDocument() { return impl_->view->GetDocument(); }
bool CEditorBrowser::IsBusy() { return impl_->view->Busy(); }

unsigned CEditorBrowser::RefusedNavigations() const {
    return impl_->view ? impl_->view->RefusedNavigations() : 0;
}

HRESULT CEditorBrowser::Navigate(const wchar_t* url) {
    impl_->caretShown = false;
    return impl_->view->Navigate(url);
}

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
