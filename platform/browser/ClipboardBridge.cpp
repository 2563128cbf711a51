// Copy and paste between a page of the headless browser and the system clipboard.
#include "platform/browser/ClipboardBridge.h"

#include <string.h>
#include <wchar.h>

#include <memory>

#include "platform/Barrier.h"
#include "platform/ScopedWin.h"
#include "platform/browser/Json.h"
#include "platform/browser/LayerWait.h"
#include "text/CfHtml.h"

namespace pmb {

namespace {

// The limit for each script or protocol call waited on below.
constexpr DWORD kPageTimeoutMs = 15000;

// The selection as HTML (with the inline formatting around it, so a word inside bold text stays
// bold) and as the text the browser gives it; null when nothing is selected.
constexpr wchar_t kSelectionScript[] =
    LR"JS((() => {
  const s = window.getSelection();
  if (!s || s.rangeCount === 0 || s.isCollapsed) return null;
  const r = s.getRangeAt(0);
  let part = r.cloneContents();
  let n = r.commonAncestorContainer;
  if (n.nodeType !== 1) n = n.parentNode;
  const inline = /^(A|ABBR|B|BIG|CITE|CODE|DEL|EM|FONT|I|INS|MARK|Q|S|SMALL|SPAN|STRIKE|STRONG|SUB|SUP|TT|U)$/;
  while (n && n.nodeType === 1 && n !== document.body && inline.test(n.tagName)) {
    const c = n.cloneNode(false);
    c.appendChild(part);
    part = c;
    n = n.parentNode;
  }
  const box = document.createElement('div');
  box.appendChild(part);
  return [box.innerHTML, s.toString()];
})())JS";

// Run only for a cut, and only after the copy has reached the clipboard.
constexpr wchar_t kDeleteSelectionScript[] = L"document.execCommand('delete', false)";

// JSON text of a string for a script; bytes that are not UTF-8 become U+FFFD.
std::string ScriptLiteral(const std::string& utf8) {
    // The dump is compact and keeps non-ASCII characters as they are. The replace handler turns
    // invalid UTF-8 into U+FFFD instead of throwing.
    return Json(utf8).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Runs a script and waits for its JSON answer.
HRESULT RunScript(View* view, const std::wstring& script, Json* result) {
    // The callback captures the reply through a shared_ptr, so the reply stays alive even if the
    // answer arrives after a timeout has returned.
    struct Reply {
        bool done = false;
        HRESULT error = E_PENDING;
        std::string json;
    };
    auto reply = std::make_shared<Reply>();
    HRESULT hr = view->ExecuteScript(script.c_str(), [reply](HRESULT error, const wchar_t* json) {
        return barrier::RunHr("clipboard script answer", [&] {
            // A null answer is recorded as the text "null", so parsing gives a JSON null.
            reply->json = json ? ToUtf8(json) : "null";
            reply->error = error;
            reply->done = true;
            return S_OK;
        });
    });
    if (FAILED(hr)) return hr;
    // On timeout the late answer is simply ignored and ERROR_TIMEOUT returned.
    if (!WaitForLayer([&] { return reply->done; }, kPageTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    // The answer is parsed even when the script failed; the caller learns of the failure from the
    // returned code.
    if (result) *result = ParseJson(reply->json);
    return reply->error;
}

HRESULT CallMethod(View* view, const wchar_t* method, const std::wstring& params) {
    // E_PENDING marks "no answer yet", and the wait ends once the callback stores any other code.
    auto error = std::make_shared<HRESULT>(E_PENDING);
    HRESULT hr = view->CallDevToolsProtocolMethod(
        method, params.c_str(), [error](HRESULT e, const wchar_t*) {
            *error = e;
            return S_OK;
        });
    if (FAILED(hr)) return hr;
    if (!WaitForLayer([&] { return *error != E_PENDING; }, kPageTimeoutMs))
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    return *error;
}

// Each lone LF gains a CR, while an existing CRLF is left alone. Example: "a\nb\r\nc" becomes
// "a\r\nb\r\nc".
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

bool PutCopy(HWND owner, const std::string& block, const std::wstring& text, unsigned flags) {
    ScopedClipboard clipboard(owner, kClipboardPatienceMs);
    if (!clipboard.IsOpen()) return false;
    EmptyClipboard();
    // The terminating zero is included in the HTML block.
    bool ok = PutClipboardBlock(HtmlClipboardFormat(), block.c_str(), block.size() + 1);
    // The text is put first in the expression, so it is attempted even when the HTML failed.
    // Either failure makes the result false.
    ok = PutClipboardUnicodeText(text) && ok;
    // These extra formats are best effort, and their results do not affect the return value.
    if (flags & kCopyIeEngineMarks) {
        static const UINT ole = RegisterClipboardFormatW(L"Ole Private Data");
        static const UINT source = RegisterClipboardFormatW(L"msSourceUrl");
        const char mark = 0;
        PutClipboardBlock(ole, &mark, 1);
        const wchar_t url[] = L"about:blank";
        PutClipboardBlock(source, url, sizeof url);
    }
    return ok;
}

// The HTML without the fragment's comments, which the browser would keep in the document.
std::string WithoutFragmentMarks(std::string html) {
    for (const char* mark : {kStartFragmentMark, kEndFragmentMark}) {
        const size_t length = strlen(mark);
        // After an erase the position stays put, so marks that follow one another directly are
        // removed too. The comparison ignores case.
        for (size_t at = 0; at + length <= html.size();) {
            if (_strnicmp(html.c_str() + at, mark, length) == 0) {
                html.erase(at, length);
            } else {
                ++at;
            }
        }
    }
    return html;
}

}  // namespace

UINT HtmlClipboardFormat() {
    // Registered once and then reused.
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    return format;
}

bool ReadClipboardBlock(UINT format, std::string* bytes) {
    HANDLE data = GetClipboardData(format);
    if (data == nullptr) return false;
    const void* locked = GlobalLock(data);
    if (locked == nullptr) return false;
    // GlobalSize can exceed the data written, so the bytes may carry trailing padding. The caller
    // must already have the clipboard open.
    bytes->assign(static_cast<const char*>(locked), GlobalSize(data));
    GlobalUnlock(data);
    return true;
}

bool ReadClipboardUnicodeText(std::wstring* text) {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return false;
    const wchar_t* locked = static_cast<const wchar_t*>(GlobalLock(data));
    if (locked == nullptr) return false;
    // wcsnlen is bounded by the block size, so text without a terminating zero ends at the block's
    // end.
    text->assign(locked, wcsnlen(locked, GlobalSize(data) / sizeof(wchar_t)));
    GlobalUnlock(data);
    return true;
}

bool PutClipboardBlock(UINT format, const void* bytes, size_t size) {
    // A zero size still allocates one byte.
    ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, size ? size : 1));
    if (!block) return false;
    void* locked = GlobalLock(block.get());
    if (locked == nullptr) return false;
    if (size) memcpy(locked, bytes, size);
    GlobalUnlock(block.get());
    if (SetClipboardData(format, block.get()) == nullptr) return false;
    // On any earlier failure the ScopedGlobal frees the block instead.
    block.release();  // the clipboard owns it now
    return true;
}

bool PutClipboardUnicodeText(const std::wstring& text) {
    return PutClipboardBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

HRESULT CopySelectionToClipboard(View* view, HWND owner, unsigned flags) {
    if (view == nullptr) return E_POINTER;
    Json answer;
    HRESULT hr = RunScript(view, kSelectionScript, &answer);
    if (FAILED(hr)) return hr;
    // A null answer (no selection) or any other shape leaves the clipboard untouched and returns
    // S_FALSE.
    if (!answer.is_array() || answer.size() != 2 || !answer[0].is_string() ||
        !answer[1].is_string())
        return S_FALSE;
    const std::string block = BuildCfHtml(answer[0].get<std::string>());
    const std::wstring text = WithCrLf(FromUtf8(answer[1].get<std::string>()));
    // Any failure to open or fill the clipboard is reported as ERROR_ACCESS_DENIED.
    if (!PutCopy(owner, block, text, flags)) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    if (flags & kCopyCut) return RunScript(view, kDeleteSelectionScript, nullptr);
    return S_OK;
}

PasteOutcome PasteClipboard(View* view, HWND owner) {
    if (view == nullptr) return PasteOutcome::Failed;
    std::string html;
    std::wstring text;
    bool files = false;
    {
        ScopedClipboard clipboard(owner, kClipboardPatienceMs);
        if (!clipboard.IsOpen()) return PasteOutcome::ClipboardBusy;
        std::string block;
        size_t fragmentBegin = 0, fragmentEnd = 0, begin = 0, end = 0;
        if (ReadClipboardBlock(HtmlClipboardFormat(), &block)) {
            const size_t size = CfHtmlLength(block.data(), block.size());
            // HTML is kept only when a non-empty fragment and the document range are both found.
            // What is pasted is the whole document range with the fragment marks removed.
            if (FindCfHtmlFragment(block.data(), size, &fragmentBegin, &fragmentEnd) &&
                fragmentEnd > fragmentBegin &&
                FindCfHtmlDocument(block.data(), size, &begin, &end))
                html = WithoutFragmentMarks(block.substr(begin, end - begin));
        }
        ReadClipboardUnicodeText(&text);
        files = IsClipboardFormatAvailable(CF_HDROP) != FALSE;
    }
    // When the clipboard holds only files, Files tells the caller that nothing was pasted but
    // files are there; otherwise an empty clipboard gives Nothing.
    if (html.empty() && text.empty()) return files ? PasteOutcome::Files : PasteOutcome::Nothing;
    return SUCCEEDED(PasteThroughBrowser(view, html, text)) ? PasteOutcome::Pasted
                                                            : PasteOutcome::Failed;
}

HRESULT PasteThroughBrowser(View* view, const std::string& htmlUtf8, const std::wstring& text) {
    if (view == nullptr) return E_POINTER;
    // The browser's clipboard gets the content through a copy of its own (a copy event whose
    // data the script sets; the cancelled beforecopy lets the copy run at a bare caret), then the browser pastes it as for the user's paste key.
    std::string script = "(() => { const h = " + ScriptLiteral(htmlUtf8) +
                         "; const t = " + ScriptLiteral(ToUtf8(text)) +
                         "; let staged = false; const f = e => { if (h) "
                         "e.clipboardData.setData('text/html', h); "
                         "e.clipboardData.setData('text/plain', t); e.preventDefault(); "
                         "e.stopImmediatePropagation(); staged = true; };"
                         " const g = e => e.preventDefault();"
                         " document.addEventListener('copy', f, true);"
                         " document.addEventListener('beforecopy', g, true);"
                         " try { document.execCommand('copy'); } finally {"
                         " document.removeEventListener('copy', f, true);"
                         " document.removeEventListener('beforecopy', g, true); }"
                         " return staged; })()";
    Json staged;
    HRESULT hr = RunScript(view, FromUtf8(script), &staged);
    if (FAILED(hr)) return hr;
    // False means the page never ran the copy handler, so there is nothing staged to paste.
    if (!staged.is_boolean() || !staged.get<bool>()) return E_FAIL;
    // The raw key-down carrying the paste command makes the browser paste its own clipboard, which
    // now holds the staged content.
    return CallMethod(view, L"Input.dispatchKeyEvent",
                      L"{\"type\":\"rawKeyDown\",\"commands\":[\"paste\"]}");
}

}  // namespace pmb
