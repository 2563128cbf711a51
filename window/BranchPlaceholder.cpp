// Deleted when the IE-engine view lands: until then no view can be made, so every editor window
// without the engine library is an empty frame.
#include "engine/EditorBrowser.h"

struct CEditorBrowser::Impl {};

CEditorBrowser* CEditorBrowser::Create(EditorWindow*, HWND, const RECT&, DWORD, DWORD) {
    return nullptr;
}
CEditorBrowser::CEditorBrowser(Impl* impl) : impl_(impl) {}
CEditorBrowser::~CEditorBrowser() { delete impl_; }
HWND CEditorBrowser::Window() const { return nullptr; }
HWND CEditorBrowser::ServerWindow() const { return nullptr; }
EditorWindow* CEditorBrowser::Owner() const { return nullptr; }
pmv::Document* CEditorBrowser::GetDocument() { return nullptr; }
HRESULT CEditorBrowser::Navigate(const wchar_t*) { return E_NOTIMPL; }
bool CEditorBrowser::IsBusy() { return false; }
int CEditorBrowser::HasSelection() { return 0; }
HRESULT CEditorBrowser::GetCaretLocation(POINT*) { return E_NOTIMPL; }
HRESULT CEditorBrowser::TranslateAccelerator(const MSG*) { return E_NOTIMPL; }
HRESULT CEditorBrowser::OpticalZoom(int) { return E_NOTIMPL; }
HRESULT CEditorBrowser::Print(bool) { return E_NOTIMPL; }
