// Document operations that read from the document and wait for the answer.
#include <wchar.h>

#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "edgesub/ScriptText.h"

namespace edgesub {

namespace {

bool BeginsWithOne(const std::shared_ptr<ScriptOutcome>& outcome) {
    return outcome && outcome->done && !outcome->json.empty() && outcome->json[0] == L'1';
}

// Copies text with a terminating zero into size characters, cutting it; nothing for size 0.
void CopyCut(wchar_t* buffer, int size, const std::wstring& text) {
    if (size <= 0) return;
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

}  // namespace

int CEdge::IsSelecting() {
    if (!view || waiting) return 0;
    auto outcome = RunWaited(kSelectionLengthScript, false);
    return outcome && outcome->Succeeded() && !outcome->json.empty() && outcome->json != L"0";
}

int CEdge::IsBusy() {
    if (!view || waiting) return 0;
    auto outcome = RunWaited(kReadyStateScript, false);
    if (!outcome || !outcome->Succeeded()) return 0;
    return _wcsicmp(outcome->json.c_str(), L"\"loading\"") == 0 ||
           _wcsicmp(outcome->json.c_str(), L"\"interactive\"") == 0;
}

int CEdge::IsScrollUpable() {
    if (!navigationCompleted) return 1;
    if (!view) return 0;
    return BeginsWithOne(RunWaited(kScrollRemainScript));
}

int CEdge::NextPrevPage(bool next, bool smooth) {
    if (!view) return 0;
    EdgeProcess& s = State();
    std::wstring script = BuildNextPrevScript(next, smooth && !s.smoothScrollOff, s.pagePercent);
    return BeginsWithOne(RunWaited(script.c_str()));
}

// The source is what a save writes: a large mail on a busy machine takes the page longer than a
// script's usual second and a half to serialise and send, and giving up then would hand the host
// an empty mail. This read waits as long as a page may take to start.
BSTR CEdge::GetDocumentSourceBSTR() {
    if (!view) return nullptr;
    auto outcome = RunWaited(kDocumentSourceScript, true, kDocumentReadPatienceMs);
    if (!outcome || !outcome->done) return nullptr;
    return SysAllocStringLen(outcome->json.data(), static_cast<UINT>(outcome->json.size()));
}

BSTR CEdge::GetBodyInnerHTML() {
    if (!view) return nullptr;
    auto outcome = RunWaited(kBodyInnerHtmlScript);
    if (!outcome || !outcome->Succeeded()) return nullptr;
    std::wstring text = DecodeJsonString(outcome->json.c_str());
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

int CEdge::GetSelectionText(wchar_t* buffer, int size) {
    if (!view || waiting) return 0;
    if (size > 0) buffer[0] = 0;
    auto outcome = RunWaited(kSelectionTextScript, false);
    if (!outcome || !outcome->Succeeded() || outcome->json.empty()) return 0;
    CopyCut(buffer, size, outcome->json);
    return 1;
}

int CEdge::GetFontFaceSize(wchar_t* buffer, int size) {
    if (size > 0) buffer[0] = 0;
    if (!view || waiting || life->busy) return 0;
    auto outcome = RunWaited(kFontFaceSizeScript, false);
    if (!outcome || !outcome->Succeeded() || outcome->json.empty()) return 0;
    CopyCut(buffer, size, outcome->json);
    return 1;
}

}  // namespace edgesub
