// One browser control in a window of the client: the instance behind an engine handle.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <stdint.h>

#include <memory>
#include <string>

#include "PmHtmleEdgeSubApi.h"
#include "platform/browser/BrowserLayer.h"

namespace edgesub {

using Microsoft::WRL::ComPtr;

// State that completions and events may reach after the instance is gone: they hold it and
// look at alive before touching the instance.
struct EdgeLife {
    bool alive = true;
    int32_t busy = 0;  // an asynchronous command (find, print) has not completed
};

// The outcome of one waited-for script. The completion writes here and nowhere else, so a
// completion that arrives after its wait gave up touches only this record.
struct ScriptOutcome {
    bool done = false;
    HRESULT error = E_PENDING;
    std::wstring json;
    bool Succeeded() const { return done && SUCCEEDED(error); }
};

struct EventTokens {
    pmb::EventToken navigationStarting, newWindowRequested, gotFocus, acceleratorKeyPressed,
        webResourceRequested, navigationCompleted, moveFocusRequested, webMessageReceived;
};

class CEdge {
public:
    uint32_t signature = PM_EDGE_SIGNATURE;
    HWND parentWindow = nullptr;
    void* callbackContext = nullptr;
    ComPtr<pmb::Controller> controller;
    ComPtr<pmb::View> view;
    ComPtr<pmb::Environment> environment;
    EventTokens tokens{};
    int32_t ownNavigation = 0;
    uint32_t refusedNavigations = 0;  // navigations the document started and the filter refused
    int32_t navigationCompleted = 0;
    int32_t scriptResult = 0;
    int32_t scriptDone = 0;
    int32_t waiting = 0;
    int32_t imageDownload = 1;
    int32_t offline = 0;
    int32_t resourceFilterInstalled = 0;
    int32_t focusable = 1;
    bool navigationCompletedHandler = false;
    char navigateAfter[260] = {};
    std::shared_ptr<EdgeLife> life = std::make_shared<EdgeLife>();

    explicit CEdge(HWND parent) : parentWindow(parent) {}
    ~CEdge();
    CEdge(const CEdge&) = delete;
    CEdge& operator=(const CEdge&) = delete;

    // Creation (EdgeCreate.cpp).
    int Create();
    HRESULT OnControllerCreated(pmb::Controller* created);
    void SetNavigationCompletedHandler();
    int SetWebResourceHook();

    // Events (EdgeEvents.cpp).
    HRESULT OnNavigationStarting(pmb::NavigationStartingArgs& args);
    HRESULT OnNewWindowRequested(pmb::NewWindowRequestedArgs& args);
    HRESULT OnNavigationCompleted(pmb::NavigationCompletedArgs& args);
    HRESULT OnWebMessageReceived(pmb::WebMessageReceivedArgs& args);
    HRESULT OnAcceleratorKeyPressed(pmb::AcceleratorKeyPressedArgs& args);
    HRESULT OnMoveFocusRequested(pmb::MoveFocusRequestedArgs& args);
    HRESULT OnGotFocus();
    HRESULT OnWebResourceRequested(pmb::WebResourceRequestedArgs& args);
    void BlockRequest(pmb::WebResourceRequestedArgs& args);
    void NavigateTo(const wchar_t* url);

    // Waits (EdgeWaits.cpp).
    int WaitWebViewReady();
    // A script gets a second, then one more slice; a longer patience keeps waiting up to that
    // many milliseconds (the wait cursor shown).
    int WaitScriptDone(DWORD patienceMs = 0);
    // Runs a script and waits for it: the outcome, or null when the view refused the script
    // (then waitWhenRefused says whether to wait out the time anyway, as a script that never
    // completes would).
    std::shared_ptr<ScriptOutcome> RunWaited(const wchar_t* script, bool waitWhenRefused = true,
                                             DWORD patienceMs = 0);
    // Fire and forget.
    bool RunScript(const wchar_t* script);
    // Asynchronous command: busy until the script completes.
    bool RunBusy(const wchar_t* script);
    // Printing: busy until the page, laid out for print media, went to the printer the user
    // chose in the system's print dialog (or the dialog was cancelled).
    bool RunPrint();

    // Document operations (EdgeCommands.cpp, EdgeQueries.cpp).
    int ProcessCommand(int id);
    int Find(const wchar_t* text, bool fromTop);
    int IsBusy();
    int IsSelecting();
    int IsScrollUpable();
    int NextPrevPage(bool next, bool smooth);
    BSTR GetDocumentSourceBSTR();
    BSTR GetBodyInnerHTML();
    int ReplaceBodyInnerHTML(const wchar_t* html);
    int GetFontFaceSize(wchar_t* buffer, int size);
    int GetSelectionText(wchar_t* buffer, int size);
    int ShowHide(int show);
    int SimulateInput(UINT message, WPARAM key, LPARAM keyData);
    int ExecFormatCommand(int index, const wchar_t* argument);
    int ExecCommandValue(const wchar_t* name, const wchar_t* value);
    int InsertAtCaret(const wchar_t* text, bool html);
    int RestoreSelection();
    // "copy", "cut" or "paste" (any case) over the system clipboard (EdgeClipboard.cpp): 1 when
    // something was copied or pasted.
    int ClipboardCommand(const wchar_t* name);

private:
    std::shared_ptr<ScriptOutcome> pending_;  // the waited-for script of the moment
};

// The command names that ClipboardCommand runs.
bool IsClipboardCommand(const wchar_t* name);

// The instance behind a handle when its signature is right, else null with code stored.
CEdge* CheckedEdge(PmEdgeHandle h, uint32_t errorCode);

}  // namespace edgesub
