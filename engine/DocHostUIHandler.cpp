/*
 * Implements the COM side of the editor's document host UI handler and the methods that need more
 * than a fixed answer. Each of these runs its body through barrier::RunHr under its own name.
 * ShowContextMenu puts the editor's menu in place of the document's while a view is attached. The
 * methods with output parameters set those outputs to null and return S_OK, so the document
 * receives nothing from the host.
 */
#include "engine/DocHostUIHandler.h"

#include "engine/ContextMenu.h"
#include "platform/Barrier.h"
#include "engine/EditingAreaEvents.h"
#include "engine/EditorBrowser.h"

HRESULT CDocHostUIHandler::QueryInterface(REFIID riid, void** object) {
    return barrier::RunHr("CDocHostUIHandler::QueryInterface", [&]() -> HRESULT {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler) {
            *object = static_cast<IDocHostUIHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    });
}

ULONG CDocHostUIHandler::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG CDocHostUIHandler::Release() {
    const LONG left = InterlockedDecrement(&references_);
    // At zero the object deletes itself. The private destructor leaves this as the only way it
    // ends.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CDocHostUIHandler::ShowContextMenu(DWORD, POINT* point, IUnknown*, IDispatch*) {
    return barrier::RunHr("CDocHostUIHandler::ShowContextMenu", [&]() -> HRESULT {
        // A window that only shows mails keeps the document's own menu.
        if (view_ == nullptr || view_->Events() == nullptr || view_->Events()->ShowsMailOnly())
            return S_FALSE;
        POINT at{};
        // Without a point, the menu opens at screen position 0,0.
        if (point != nullptr) at = *point;
        ShowEditingContextMenu(view_, at);
        return S_OK;
    });
}

HRESULT CDocHostUIHandler::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    return barrier::RunHr("CDocHostUIHandler::GetOptionKeyPath", [&]() -> HRESULT {
        // A null key gives the document no registry path for options.
        if (key != nullptr) *key = nullptr;
        return S_OK;
    });
}

HRESULT CDocHostUIHandler::GetExternal(IDispatch** dispatch) {
    return barrier::RunHr("CDocHostUIHandler::GetExternal", [&]() -> HRESULT {
        if (dispatch != nullptr) *dispatch = nullptr;
        return S_OK;
    });
}

HRESULT CDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
    return barrier::RunHr("CDocHostUIHandler::TranslateUrl", [&]() -> HRESULT {
        if (out != nullptr) *out = nullptr;
        return S_OK;
    });
}

HRESULT CDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** out) {
    return barrier::RunHr("CDocHostUIHandler::FilterDataObject", [&]() -> HRESULT {
        if (out != nullptr) *out = nullptr;
        return S_OK;
    });
}
