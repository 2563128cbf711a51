// Script texts of the document operations.
#include "edgesub/ScriptText.h"

#include <wchar.h>

#include <windows.h>

#include <iterator>

namespace edgesub {

namespace {

// Searched by FindCommandScript: select all, copy, copy then clear the selection, and print. Ids
// not listed have no script.
constexpr CommandScript kCommandScripts[] = {
    {40008, L"document.execCommand(\"SelectAll\");", true},
    {40006, L"document.execCommand(\"copy\");", true},
    {40440, L"document.execCommand(\"copy\");window.getSelection().removeAllRanges();", true},
    {40119, L"window.print();", false},
};

// Indexed by format-command number: 3 gives bold, and 12 gives createLink. Slots 0 and 16-19 are
// null, so those numbers build no script.
constexpr const wchar_t* kFormatCommands[20] = {
    nullptr,
    L"indent",
    L"outdent",
    L"bold",
    L"italic",
    L"underline",
    L"insertOrderedList",
    L"insertUnorderedList",
    L"justifyLeft",
    L"justifyCenter",
    L"justifyRight",
    L"insertHorizontalRule",
    L"createLink",
    L"insertImage",
    L"removeFormat",
    L"strikeThrough",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Formats into a buffer of size characters; a result that does not fit is used cut.
template <typename... Args>
std::wstring Format(size_t size, const wchar_t* format, Args... args) {
    // A buffer of size zero characters that swprintf writes into in place.
    std::wstring out(size, L'\0');
    int n = swprintf(out.data(), size, format, args...);
    // On overflow or an encoding error the last slot is forced to null and the text is cut at its
    // first null, so the result never runs past the buffer.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[size - 1] = 0;
        out.resize(wcslen(out.c_str()));
    } else {
        out.resize(static_cast<size_t>(n));
    }
    return out;
}

// Sets height to the largest of the four document and body heights. It holds no percent sign, so
// it may be joined into a swprintf format.
const wchar_t kPageHeight[] =
    L"var height = Math.max( document.documentElement.scrollHeight, document.body.scrollHeight, "
    L"document.documentElement.clientHeight, document.body.clientHeight );";

// Inserts a zero-width span at the selection's start and scrolls it into view. It scrolls further
// by however much the span's bottom lies below the window, then removes the span and puts a
// collapsed caret where it stood. Each insert script defines it again.
const wchar_t kScrollCaretIntoView[] =
    L"function scrollCaretIntoView(){"
    L"var sel = window.getSelection();"
    L"if( !sel || sel.rangeCount == 0 ) return;"
    L"var range = sel.getRangeAt(0).cloneRange();"
    L"range.collapse(true);"
    L"var span = document.createElement('span');"
    L"span.appendChild(document.createTextNode('\\u200b'));"
    L"range.insertNode(span);"
    L"span.scrollIntoView({block:'nearest'});"
    L"var h = range.getBoundingClientRect().height;"
    L"var y = span.getBoundingClientRect().top + h;"
    L"var over = y - window.innerHeight + 1;"
    L"if( over > 0 ) window.scrollBy(0, over);"
    L"var parent = span.parentNode;"
    L"var index = Array.prototype.indexOf.call(parent.childNodes, span);"
    L"parent.removeChild(span);"
    L"var caret = document.createRange();"
    L"caret.setStart(parent, index);"
    L"caret.collapse(true);"
    L"sel.removeAllRanges();"
    L"sel.addRange(caret);"
    L"}";

}  // namespace

const wchar_t kSelectionTextScript[] = L"String(document.getSelection())";
const wchar_t kSelectionLengthScript[] = L"String(document.getSelection()).length";
const wchar_t kReadyStateScript[] = L"document.readyState";
// Returns 0 when fewer than 2 pixels remain below the view: height 3000, offset 2199 and window
// 800 leave 1, so the result is 0.
const wchar_t kScrollRemainScript[] =
    L"(() => {var height = Math.max( document.documentElement.scrollHeight, "
    L"document.body.scrollHeight, document.documentElement.clientHeight, "
    L"document.body.clientHeight );var remain = height - window.pageYOffset - "
    L"window.innerHeight;if( remain < 2 ) return 0;return 1;})();";
const wchar_t kBodyInnerHtmlScript[] = L"document.body.innerHTML;";
const wchar_t kDocumentSourceScript[] = L"document.documentElement.outerHTML;";
const wchar_t kClearSelectionScript[] = L"document.getSelection().removeAllRanges();";
const wchar_t kEmptyDocumentScript[] = L"scrollTo(0,0);document.body.innerHTML = \"\";";
const wchar_t kDesignModeScript[] = L"document.designMode='on';";
// With no range, a collapsed range at the body's start is set; otherwise only the first range is
// kept.
const wchar_t kRestoreSelectionScript[] =
    L"(() => {var sel = window.getSelection();"
    L"if( sel.rangeCount == 0 ){var range = document.createRange();"
    L"range.setStart(document.body, 0);range.setEnd(document.body, 0);"
    L"sel.removeAllRanges();sel.addRange(range);return;}"
    L"var first = sel.getRangeAt(0);sel.removeAllRanges();sel.addRange(first);})();";
// Joins family, size, weight, style and decoration with | for the element around the selection;
// the result is empty with no selection or no element.
const wchar_t kFontFaceSizeScript[] =
    L"(() => {var sel = window.getSelection();if( sel.rangeCount == 0 ) return '';"
    L"var node = sel.getRangeAt(0).commonAncestorContainer;"
    L"if( node.nodeType != 1 ) node = node.parentElement;if( !node ) return '';"
    L"var style = window.getComputedStyle(node);"
    L"return style.fontFamily + '|' + style.fontSize + '|' + style.fontWeight + '|' + "
    L"style.fontStyle + '|' + style.textDecoration;})();";
// Clicks and file drops reach the library as web messages; dragging files over the body must
// be allowed explicitly or the browser refuses the drop.
const wchar_t kEventListenerScript[] =
    L"(() => {var post = function(m){ window.chrome.webview.postMessage(m); };"
    L"var hasFiles = function(e){ return !!e.dataTransfer && "
    L"Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0; };"
    L"document.body.addEventListener('click', function(){ post('click'); });"
    L"document.body.addEventListener('dragover', function(e){ if( !hasFiles(e) ) return;"
    L"e.preventDefault();e.dataTransfer.dropEffect = 'copy'; });"
    L"document.body.addEventListener('drop', function(e){"
    L"var files = e.dataTransfer ? e.dataTransfer.files : null;"
    L"if( !files || files.length == 0 ) return;e.preventDefault();"
    L"if( files.length > 1 ){ post('drop2'); return; }"
    L"var file = files[0];if( file.size >= 1024 * 1024 * 10 ){ post('drop3'); return; }"
    L"var reader = new FileReader();"
    L"reader.onload = function(){ post('drop ' + file.name + ',' + file.size + ',' + "
    L"reader.result); };"
    L"reader.readAsDataURL(file); });})();";

// A linear search that returns the first entry with the id, or null.
const CommandScript* FindCommandScript(int id) {
    for (const CommandScript& entry : kCommandScripts)
        if (entry.id == id) return &entry;
    return nullptr;
}

// Bounds-checked: -1 or 20 gives null, as do the null slots.
const wchar_t* FormatCommandName(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kFormatCommands))) return nullptr;
    return kFormatCommands[index];
}

// The 376 limit counts the whole script, prefix included, so fromTop leaves less room for the
// text. Escaping stops before the first piece that would pass the limit, and an escape is never
// split. The closing quote is added after the limit.
std::wstring BuildFindScript(const wchar_t* text, bool fromTop) {
    constexpr size_t kTextEnd = 376;
    std::wstring script = fromTop ? L"document.getSelection().removeAllRanges(); scrollTo(0,0); "
                                    L"window.find(\""
                                  : L"window.find(\"";
    AppendEscaped(script, text, kTextEnd);
    script += L"\");";
    return script;
}

// The argument is escaped up to 4095 characters, then formatted into 4352. Index 13 requires an
// argument and builds insertImage directly. Other indexes take the name from the table, with the
// argument when one is given: index 4 without one gives document.execCommand('italic',false);.
std::wstring BuildFormatScript(int index, const wchar_t* argument) {
    constexpr size_t kScriptSize = 4352;
    std::wstring escaped;
    if (argument) AppendEscaped(escaped, argument, 4095);
    if (index == 13) {
        if (!argument) return {};
        return Format(kScriptSize, L"document.execCommand('insertImage',false,'%ls');",
                      escaped.c_str());
    }
    const wchar_t* name = FormatCommandName(index);
    if (!name) return {};
    if (argument)
        return Format(kScriptSize, L"document.execCommand('%ls',false,'%ls');", name,
                      escaped.c_str());
    return Format(kScriptSize, L"document.execCommand('%ls',false);", name);
}

std::wstring BuildExecCommandScript(const wchar_t* name, const wchar_t* value) {
    std::wstring script = L"document.execCommand(\"";
    script += name ? name : L"";
    if (!value) return script + L"\");";
    // A value of kMaxCommandValue characters or more builds no script; the name goes in as given.
    if (wcslen(value) >= kMaxCommandValue) return {};
    script += L"\",false,\"";
    AppendEscaped(script, value);
    script += L"\");";
    return script;
}

// Defines the caret helper, runs insertHtml or insertText with the escaped text, then calls the
// helper so the caret stays visible.
std::wstring BuildInsertScript(const wchar_t* text, bool html) {
    std::wstring script = kScrollCaretIntoView;
    script += html ? L"document.execCommand(\"insertHtml\",false,\""
                   : L"document.execCommand(\"insertText\",false,\"";
    AppendEscaped(script, text);
    script += L"\");scrollCaretIntoView();";
    return script;
}

// The escaped HTML becomes a double-quoted literal assigned to the body.
std::wstring BuildReplaceBodyScript(const wchar_t* html) {
    std::wstring script = L"document.body.innerHTML = \"";
    AppendEscaped(script, html);
    script += L"\";";
    return script;
}

// Scripts return 1 when they scroll and 0 at the end; going down, fewer than 2 pixels left means
// 0. The step is pagePercent of the window height: 90 with a window of 800 scrolls 720 pixels,
// animated when smooth.
std::wstring BuildNextPrevScript(bool next, bool smooth, int pagePercent) {
    constexpr size_t kSize = 1024;
    unsigned percent = static_cast<unsigned>(pagePercent);
    if (next) {
        std::wstring format = L"(() => {";
        format += kPageHeight;
        format +=
            L"var remain = height - window.pageYOffset - window.innerHeight;"
            L"if( remain < 2 ) return 0;";
        format += smooth ? L"scrollBy({top:window.innerHeight*%u/100,left:0,behavior:'smooth'});"
                         : L"scrollBy(0,window.innerHeight*%u/100);";
        format += L"return 1;})();";
        return Format(kSize, format.c_str(), percent);
    }
    // Going up, a page offset of 0 or less returns 0 without scrolling.
    if (smooth)
        return Format(kSize,
                      L"(() => {if( window.pageYOffset <= 0 ) return 0;scrollBy({top:-window."
                      L"innerHeight*%u/100,left:0,behavior:'smooth'});return 1;})();",
                      percent);
    return L"(() => {if( window.pageYOffset <= 0 ) return 0;scrollBy(0,-window.innerHeight * "
           L"0.9);return 1;})();";
}

// Page Up and Page Down move by pagePercent of the window height, the arrows by an eighth of the
// window, End to the bottom and Home to the top. A repeated key scrolls at once, while a first
// press animates. Other keys give an empty script. Down repeated with a window of 800 moves 100
// pixels.
std::wstring BuildKeyScrollScript(unsigned key, bool repeat, int pagePercent) {
    constexpr size_t kSize = 1024;
    unsigned percent = static_cast<unsigned>(pagePercent);
    switch (key) {
        case VK_PRIOR:
            return Format(kSize,
                          repeat ? L"scrollBy(0,-window.innerHeight*%u/100);"
                                 : L"scrollBy({top:-window.innerHeight*%u/100,left:0,behavior:"
                                   L"'smooth'});",
                          percent);
        case VK_NEXT:
            return Format(kSize,
                          repeat ? L"scrollBy(0,window.innerHeight*%u/100);"
                                 : L"scrollBy({top:window.innerHeight*%u/100,left:0,behavior:"
                                   L"'smooth'});",
                          percent);
        case VK_END:
            return std::wstring(kPageHeight) + L"scrollTo( 0, height - window.innerHeight);";
        case VK_HOME: return L"scrollTo(0,0);";
        case VK_LEFT:
            return repeat ? L"scrollBy(-window.innerWidth/8,0);"
                          : L"scrollBy({top:0,left:-window.innerWidth/8,behavior:'smooth'});";
        case VK_UP:
            return repeat ? L"scrollBy(0,-window.innerHeight/8);"
                          : L"scrollBy({top:-window.innerHeight/8,left:0,behavior:'smooth'});";
        case VK_RIGHT:
            return repeat ? L"scrollBy(window.innerWidth/8,0);"
                          : L"scrollBy({top:0,left:window.innerWidth/8,behavior:'smooth'});";
        case VK_DOWN:
            return repeat ? L"scrollBy(0,window.innerHeight/8);"
                          : L"scrollBy({top:window.innerHeight/8,left:0,behavior:'smooth'});";
        default: return {};
    }
}

// The CSS goes into a single-quoted literal. Characters below 0x20, newlines included, are
// dropped, and backslashes and quotes get a backslash, so a{x:'y'} becomes a{x:\'y\'}. css must
// not be null; SetStyleSheet checks this before calling.
std::wstring BuildStyleSheetScript(const wchar_t* css) {
    std::wstring script =
        L"var head = document.getElementsByTagName('head').item(0);"
        L"var style = document.createElement('style');var text = '";
    for (const wchar_t* p = css; *p; ++p) {
        if (*p < 0x20) continue;
        if (*p == L'\\' || *p == L'\'') script.push_back(L'\\');
        script.push_back(*p);
    }
    script +=
        L"';var rule = document.createTextNode(text);style.media = 'screen';"
        L"style.type = 'text/css';style.appendChild(rule);head.appendChild(style);";
    return script;
}

}  // namespace edgesub
