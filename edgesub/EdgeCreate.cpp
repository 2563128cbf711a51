// Bringing an instance to life: profile folder, browser environment, controller, events.
#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "edgesub/UserDataFolders.h"

namespace edgesub {

namespace {

// How many numbered profile folders Create tries before giving up.
constexpr int kFolderAttempts = 10;

// Handlers hold the instance's life record and reach the instance only while it is alive.
template <typename Args>
pmb::EventHandler<Args> Bind(CEdge* edge, HRESULT (CEdge::*member)(Args&)) {
    // The shared life record is captured by value, so the handler can test alive even after the
    // destructor has run and ignore the event.
    std::shared_ptr<EdgeLife> life = edge->life;
    return [edge, life, member](Args& args) -> HRESULT {
        if (!life->alive) return S_OK;
        return (edge->*member)(args);
    };
}

}  // namespace

CEdge::~CEdge() {
    // Cleared first so that completions and events arriving during or after teardown skip the
    // instance.
    life->alive = false;
    if (pending_) pending_.reset();
    if (controller) controller->Close();
    view.Reset();
    controller.Reset();
    environment.Reset();
}

CEdge* CheckedEdge(PmEdgeHandle h, uint32_t errorCode) {
    // The signature is CEdge's first member, so the handle's first 32 bits are compared with
    // PM_EDGE_SIGNATURE before the cast.
    if (*static_cast<const uint32_t*>(h) != PM_EDGE_SIGNATURE) {
        SetLastErrorCode(errorCode);
        return nullptr;
    }
    return static_cast<CEdge*>(h);
}

int CEdge::Create() {
    std::shared_ptr<EdgeLife> lifeRecord = life;
    CEdge* self = this;
    // Creation runs as a chain of completions: environment, then controller, then
    // OnControllerCreated. Create returns once the first request is accepted, before any
    // controller exists.
    pmb::EnvironmentCompleted environmentCompleted = [self, lifeRecord](HRESULT,
                                                                        pmb::Environment* created) {
        if (!created || !lifeRecord->alive) return S_OK;
        self->environment = created;
        Mark(110);
        return self->environment->CreateController(
            self->parentWindow, [self, lifeRecord](HRESULT, pmb::Controller* made) -> HRESULT {
                if (!made) return E_FAIL;
                // A controller that arrives after the instance died is closed at once rather than
                // left attached to the window.
                if (!lifeRecord->alive) {
                    made->Close();
                    return S_OK;
                }
                return self->OnControllerCreated(made);
            });
    };

    // Only E_ACCESSDENIED moves on to the next folder index. For example, a denied k=3 retries
    // with folder 4, while any other failure, or a denial at k=10, ends with
    // PM_EDGE_ERR_ENVIRONMENT.
    for (int k = 1; k <= kFolderAttempts; ++k) {
        Mark(100 + k);
        std::wstring base;
        if (FAILED(LocalAppDataFolder(IsLowIntegrityProcess(), &base))) {
            SetLastErrorCode(PM_EDGE_ERR_NO_APPDATA);
            return 0;
        }
        std::wstring folder;
        // A nonzero code from preparing the folder is stored as the error and creation stops.
        if (uint32_t code = PrepareEditorDataFolder(base, k, &folder)) {
            SetLastErrorCode(code);
            return 0;
        }
        HRESULT hr = pmb::CreateEnvironment(nullptr, folder.c_str(), environmentCompleted);
        if (SUCCEEDED(hr)) return 1;
        if (hr != E_ACCESSDENIED || k == kFolderAttempts) break;
    }
    SetLastErrorCode(PM_EDGE_ERR_ENVIRONMENT);
    return 0;
}

HRESULT CEdge::OnControllerCreated(pmb::Controller* made) {
    Mark(120);
    controller = made;
    // GetAddressOf does not release a held pointer, so the old view is reset first.
    view.Reset();
    if (FAILED(controller->GetView(view.GetAddressOf())) || !view) return E_FAIL;

    controller->AddMoveFocusRequested(Bind(this, &CEdge::OnMoveFocusRequested),
                                      &tokens.moveFocusRequested);
    view->AddNavigationStarting(Bind(this, &CEdge::OnNavigationStarting),
                                &tokens.navigationStarting);
    view->AddNewWindowRequested(Bind(this, &CEdge::OnNewWindowRequested),
                                &tokens.newWindowRequested);
    SetNavigationCompletedHandler();
    std::shared_ptr<EdgeLife> lifeRecord = life;
    CEdge* self = this;
    // The focus event carries no arguments, so it cannot go through Bind; the same alive test is
    // written inline.
    controller->AddGotFocus(
        [self, lifeRecord]() { return lifeRecord->alive ? self->OnGotFocus() : S_OK; },
        &tokens.gotFocus);
    controller->AddAcceleratorKeyPressed(Bind(this, &CEdge::OnAcceleratorKeyPressed),
                                         &tokens.acceleratorKeyPressed);
    view->AddWebMessageReceived(Bind(this, &CEdge::OnWebMessageReceived),
                                &tokens.webMessageReceived);

    ComPtr<pmb::Settings> settings;
    // A settings failure returns E_FAIL after the handlers above are already registered.
    if (FAILED(view->GetSettings(settings.GetAddressOf())) || !settings) return E_FAIL;
    // Script switched on here is the library's own (listeners, commands); the layer serves mail
    // documents under a policy that keeps their own scripts from running.
    settings->PutIsScriptEnabled(TRUE);
    settings->PutAreDefaultScriptDialogsEnabled(TRUE);
    settings->PutIsWebMessageEnabled(TRUE);
    Mark(121);
    return S_OK;
}

void CEdge::SetNavigationCompletedHandler() {
    // The flag keeps the handler from being registered twice. Without a view the flag stays false,
    // so a later call can still register it.
    if (navigationCompletedHandler || !view) return;
    view->AddNavigationCompleted(Bind(this, &CEdge::OnNavigationCompleted),
                                 &tokens.navigationCompleted);
    navigationCompletedHandler = true;
}

int CEdge::SetWebResourceHook() {
    if (!view) return 0;
    // The filter "*" over every resource context sends all requests to OnWebResourceRequested. If
    // either step fails, 0 is returned and resourceFilterInstalled stays 0.
    if (FAILED(view->AddWebResourceRequestedFilter(L"*", pmb::kResourceAll))) return 0;
    if (FAILED(view->AddWebResourceRequested(Bind(this, &CEdge::OnWebResourceRequested),
                                             &tokens.webResourceRequested)))
        return 0;
    resourceFilterInstalled = 1;
    return 1;
}

}  // namespace edgesub
