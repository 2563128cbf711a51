// The browser engine page (143): which engine new editor windows use, the IE engine's document
// mode through the host's browser emulation value, and how blank lines of text mail become HTML.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/EngineBridge.h"
#include "platform/Barrier.h"
#include "process/ProcessState.h"
#include "process/SystemInfo.h"
#include "resources/SettingsPageIds.h"
#include "settings/EmulationValue.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"

namespace {

// The item order here must match the engines array in OnInit and the cases in OnApply.
enum EngineItem { kItemAutomatic, kItemIe10, kItemIe11, kItemEdge };
// These are emulation values. CurrentEngineText divides them by 1000 to show 10 or 11.
constexpr DWORD kIe10Mode = 10000;
constexpr DWORD kIe11Mode = 11000;
constexpr int kVersionUnits = 256;

struct EnginePage {
    EditorSettings* record;
};

// The engine library's browser version when the library loads and finds a browser.
bool EdgeVersion(std::wstring* version) {
    // The library, its engine object and the IsEdgeUseable member are all checked before the call.
    if (!LoadEngineLibrary() || !Engine() || !Engine()->IsEdgeUseable) return false;
    wchar_t text[kVersionUnits] = {};
    // IsEdgeUseable writes at most kVersionUnits units. When it answers false, *version is left
    // untouched.
    if (!Engine()->IsEdgeUseable(text, kVersionUnits)) return false;
    *version = text;
    return true;
}

// Stored engine 1 maps to Edge, 0 to Automatic, and 2 to an IE item chosen by the emulation value.
// For example, 11001 gives IE11, while an absent value (0) gives IE10. Any other stored engine
// gives -1.
int EngineItemOf(uint32_t engine) {
    if (engine == 1) return kItemEdge;
    if (engine == 2) return ReadEmulationValueWithFallback() >= kIe11Mode ? kItemIe11 : kItemIe10;
    return engine == 0 ? kItemAutomatic : -1;
}

std::wstring CurrentEngineText(uint32_t engine) {
    // The extra 64 units leave room for the fixed words around the version text.
    wchar_t text[kVersionUnits + 64] = {};
    std::wstring version;
    // Edge is named only on Windows 7 or later, with engine 1, and when the library answers.
    // Otherwise the IE line shows the emulation value divided by 1000: 11001 shows 11, and an
    // absent value shows 0.
    if (Process().windows7 && engine == 1 && EdgeVersion(&version)) {
        swprintf(text, std::size(text),
                 PageText(L"現在のブラウザエンジン = Microsoft Edge %ls",
                          L"Current browser engine = Microsoft Edge %ls"),
                 version.c_str());
    } else {
        swprintf(text, std::size(text),
                 PageText(L"現在のブラウザエンジン = Internet Explorer %u",
                          L"Current browser engine = Internet Explorer %u"),
                 static_cast<unsigned>(ReadEmulationValueWithFallback() / 1000));
    }
    return text;
}

INT_PTR OnInit(HWND page, LPARAM param) {
    EnginePage* state =
        AttachPageState(page, std::make_unique<EnginePage>(EnginePage{PageRecord(param)}));
    const EditorSettings& s = *state->record;
    const wchar_t* blankLines[] = {
        PageText(L"自動", L"Automatic"),
        PageText(L"&nbspを使う方式 (IE9,IE10用)", L"Use &nbsp;(for IE9,IE10)"),
        PageText(L"<br>を使う方式 (IE11用)", L"Use <br> (for IE11)"),
    };
    const wchar_t* engines[] = {PageText(L"自動", L"Automatic"), L"Internet Explorer 10",
                                L"Internet Explorer 11", L"Microsoft Edge"};
    HWND engineCombo = GetDlgItem(page, IDC_ENGINE_COMBO);
    HWND blankCombo = GetDlgItem(page, IDC_BLANK_LINE_COMBO);
    // returnConv 0 to 2 selects the matching item. Larger values pass -1.
    FillHostCombo(blankCombo, blankLines, static_cast<int>(std::size(blankLines)),
                  s.returnConv <= 2 ? static_cast<int>(s.returnConv) : -1);
    FillHostCombo(engineCombo, engines, static_cast<int>(std::size(engines)),
                  EngineItemOf(s.engine));
    SetDlgItemTextW(page, IDC_ENGINE_NOW, CurrentEngineText(s.engine).c_str());
    return TRUE;
}

// With a null caption, MessageBoxW shows its default "Error" title.
void ShowErrorBox(const wchar_t* japanese, const wchar_t* english) {
    MessageBoxW(GetActiveWindow(), PageText(japanese, english), nullptr,
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// Edge needs the engine library and a browser it can use; without them the choice is refused
// and the sheet stays open on this page.
bool ApplyEdge(EditorSettings& s) {
    std::wstring version;
    // The engine is set only when Edge is usable. On refusal the record keeps its old engine.
    if (EdgeVersion(&version)) {
        s.engine = 1;
        return true;
    }
    ShowErrorBox(
        L"このコンピュータ上ではMicrosoft Edgeのブラウザエンジンが使えません。WebView2ランタ"
        L"イムをインストールするか、またはWindows10を最新にアップデートしてください。",
        L"The browser engine of Microsoft Edge cannot be used on this computer. You need "
        L"to install the WebView2 runtime or Update Windows 10 to the latest.");
    return false;
}

void ApplyInternetExplorer(EditorSettings& s, DWORD mode) {
    // The engine is stored as 2 even when the registry change fails; the error box is shown but
    // the apply still succeeds. There is no write when the effective value already matches. For
    // example, HKLM holding 11000 with no user value needs no write for IE11.
    s.engine = 2;
    if (ReadEmulationValueWithFallback() == mode || WriteEmulationValue(mode)) return;
    ShowErrorBox(
        L"Internet Explorerブラウザエンジンのバージョンの変更（レジストリの書き換え）に失敗し"
        L"ました。",
        L"Failed to change IE version setting.");
}

INT_PTR OnApply(HWND page) {
    EditorSettings& s = *PageState<EnginePage>(page)->record;
    // CB_GETCURSEL returns CB_ERR (-1) when nothing is selected, which leaves returnConv
    // unchanged.
    const LRESULT blank = SendDlgItemMessageW(page, IDC_BLANK_LINE_COMBO, CB_GETCURSEL, 0, 0);
    if (blank >= 0) s.returnConv = static_cast<uint32_t>(blank);
    // The default case covers Automatic and CB_ERR alike, and both store 0.
    switch (SendDlgItemMessageW(page, IDC_ENGINE_COMBO, CB_GETCURSEL, 0, 0)) {
        case kItemEdge:
            // PSNRET_INVALID keeps the sheet open on this page.
            if (!ApplyEdge(s)) return AnswerNotification(page, PSNRET_INVALID);
            break;
        case kItemIe10: ApplyInternetExplorer(s, kIe10Mode); break;
        case kItemIe11: ApplyInternetExplorer(s, kIe11Mode); break;
        default: s.engine = 0; break;
    }
    return AnswerNotification(page, PSNRET_NOERROR);
}

}  // namespace

// Handles the same three messages as the other pages, with help topic kHelpEngine. Every other
// message returns FALSE.
INT_PTR CALLBACK EnginePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("EnginePageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInit(page, lParam);
            case WM_NOTIFY:
                return AnswerPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), kHelpEngine,
                                        OnApply);
            case WM_DESTROY: return DropPageState<EnginePage>(page);
            default: return FALSE;
        }
    });
}
