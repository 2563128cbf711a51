// The IE engine's editing document as the editor calls it, on our own document layer: a browser
// view whose inner window has the class "Internet Explorer_Server", and a document with the
// calls the editor makes of an HTML document (body, designMode, write, execCommand and the
// command queries, selection, text ranges, the caret of the display services). Everything runs
// on the view's thread and answers synchronously: each call waits for the browser's reply,
// pumping only the browser layer's messages, and fails after a time limit.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <mshtmhst.h>
#include <oleidl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pmv {

class View;

// The class names of the view's windows: the outer window and the inner one that takes focus.
inline constexpr wchar_t kOuterWindowClass[] = L"Shell Embedding";
inline constexpr wchar_t kServerWindowClass[] = L"Internet Explorer_Server";

// Command ids of the document's own command group (the MSHTML group's numbers).
inline constexpr DWORD kCommandAutoUrlDetectMode = 2400;

// A text range over the current document's body, kept by the page (the range lives as long as
// the document). Calls on a range of an earlier document fail.
class TextRange {
public:
    TextRange(View* view, int id, unsigned documentSerial);
    // Lets the page forget the range (without waiting for it).
    ~TextRange();
    TextRange(const TextRange&) = delete;
    TextRange& operator=(const TextRange&) = delete;
    HRESULT GetText(std::wstring* text);
    // Searches forward from the range's start; S_OK with the range moved onto the match,
    // S_FALSE when there is none (the range is unchanged).
    HRESULT FindText(const wchar_t* text, bool matchCase, bool* found);
    HRESULT Select();
    HRESULT ScrollIntoView(bool alignToTop);

private:
    View* view_;
    int id_;
    unsigned serial_;
};

// The computed style of the element at the caret (the selection's start), as the IE engine's
// computed style reports it: the face in use (the first family, without quotes), the size in
// twips, the character formats and the text colour (0x00BBGGRR).
struct CaretStyle {
    std::wstring fontName;
    long fontSizeTwips = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    COLORREF textColor = 0;
};

class Document {
public:
    explicit Document(View* view) : view_(view) {}
    // The body element's outer and inner HTML; E_FAIL when the document has no body.
    HRESULT GetBodyOuterHtml(std::wstring* html);
    HRESULT GetBodyInnerHtml(std::wstring* html);
    HRESULT PutBodyInnerHtml(const wchar_t* html);
    // The outer HTML of the top element (body's last parent element); E_FAIL without a body.
    HRESULT GetTopOuterHtml(std::wstring* html);
    // The element that holds the caret (the selection's start): its outer HTML, read and
    // replaced; E_FAIL when there is no caret or it is not inside the body.
    HRESULT GetCaretElementOuterHtml(std::wstring* html);
    HRESULT PutCaretElementOuterHtml(const wchar_t* html);
    // Puts text into the document at the caret (replacing a selection), as a text node, with the
    // caret after it as after typing.
    HRESULT InsertTextAtCaret(const wchar_t* text);
    // The document's charset as IE keeps it: the encoding it was read with, until set.
    HRESULT GetCharset(std::wstring* charset);
    HRESULT PutCharset(const wchar_t* charset);
    // "On" or "Off" (case-insensitive), as the document's designMode property.
    HRESULT PutDesignMode(const wchar_t* mode);
    HRESULT GetDesignMode(std::wstring* mode);
    // Writes html into the document; a complete document is replaced by a new one.
    HRESULT Write(const wchar_t* html);
    // The document's execCommand: S_OK and *result set to the command's answer; a command the
    // document does not know gives E_INVALIDARG. A VT_BSTR value is passed on, VT_BOOL and
    // integer values as their text, anything else as no value.
    HRESULT ExecCommand(const wchar_t* name, bool showUi, const VARIANT* value,
                        VARIANT_BOOL* result);
    HRESULT QueryCommandState(const wchar_t* name, VARIANT_BOOL* state);
    HRESULT QueryCommandEnabled(const wchar_t* name, VARIANT_BOOL* enabled);
    HRESULT QueryCommandValue(const wchar_t* name, std::wstring* value);
    // The caret's computed style and, in the same call, queryCommandState of each name (an
    // unknown name reads as off): what a toolbar shows after every caret move, in one round
    // trip. E_FAIL when there is no caret in the body.
    HRESULT GetCaretStyle(const std::vector<std::wstring>& stateNames, CaretStyle* style,
                          std::vector<bool>* states);
    // Commands of the document's own group by number (kCommandAutoUrlDetectMode with a VT_BOOL).
    HRESULT Exec(DWORD commandId, const VARIANT* in);
    // "None", "Text" or "Control".
    HRESULT GetSelectionType(std::wstring* type);
    // A range over the current selection, or over the whole body when there is none.
    HRESULT CreateRange(std::unique_ptr<TextRange>* range);
    // The display services' caret: shown, and its place in the view's client coordinates.
    HRESULT IsCaretVisible(bool* visible);
    HRESULT ShowCaret();
    HRESULT GetCaretLocation(POINT* clientPoint);
    // Installs the host's UI handler (context menu and key translation questions); it stays
    // installed for the later documents of the view. One reference is held.
    HRESULT SetUIHandler(IDocHostUIHandler* handler);

private:
    View* view_;
};

// The sheet Page.printToPDF lays a document out on when asked for no other (Letter paper,
// 1 cm margins), in CSS pixels (96 to the inch): the paper and its printable area.
struct PrintSheet {
    int paperWidth = 816;
    int paperHeight = 1056;
    int margin = 38;
    int areaWidth = 740;
    int areaHeight = 980;
};

class View {
public:
    // Makes the view as a child of parent; starts (or joins) this module's browser and waits for
    // the page. Null when that fails; *error then tells why.
    static std::unique_ptr<View> Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle,
                                        HRESULT* error);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    HWND Window() const;
    HWND ServerWindow() const;
    HRESULT Navigate(const wchar_t* url);
    // Navigations the document started by itself and the view refused, since it was made.
    unsigned RefusedNavigations() const;
    // A navigation or a document load is still running.
    bool Busy() const;
    // The current document: null until the first document has completed.
    Document* GetDocument();
    // Called once per completed document with its URL.
    void SetDocumentComplete(std::function<void(const std::wstring& url)> handler);
    // OLECMDID_OPTICAL_ZOOM: the percentage (10-1000).
    HRESULT OpticalZoom(int percent);
    // OLECMDID_PRINT / OLECMDID_PRINTPREVIEW with the default options: the document is printed
    // by the browser into a PDF file beside the view's profile; the path is reported by
    // LastPrintFile.
    HRESULT Print(bool preview);
    const std::wstring& LastPrintFile() const;
    // The document laid out by the browser for print media: the bytes of a PDF document.
    HRESULT PrintToPdf(std::string* pdf);
    // The document laid out for print media on sheet, one picture (PNG bytes) of each page's
    // printable area, as the browser renders it; the view shows the document as before after.
    HRESULT PrintPagePictures(const PrintSheet& sheet, std::vector<std::string>* pngs);
    // The URL of the document shown (as it was navigated to).
    HRESULT LocationUrl(std::wstring* url);
    // The in-place object's key translation: the UI handler is asked first; S_OK when the key
    // was handled, S_FALSE when it goes the ordinary way to the server window.
    HRESULT TranslateAccelerator(const MSG* message);

    // Copy (or cut) and paste through the system clipboard, as the IE engine's own commands do:
    // S_OK when done, S_FALSE when nothing was selected or the clipboard held nothing to paste.
    HRESULT CopyToClipboard(bool cut);
    HRESULT PasteFromClipboard();

    // For the document objects: runs a script in the page and waits for its JSON result.
    HRESULT Evaluate(const std::wstring& script, std::wstring* resultJson);
    // Runs a script in the page without waiting for it.
    HRESULT Post(const std::wstring& script);
    unsigned DocumentSerial() const;
    IDocHostUIHandler* UIHandler() const;
    void SetUIHandler(IDocHostUIHandler* handler);
    double ZoomFactor() const;

    struct State;

private:
    explicit View(std::shared_ptr<State> state);
    // Shared with the page's event handlers while they run: a handler may end the view.
    std::shared_ptr<State> state_;
};

// Lets go of this module's browser: it closes once no view is left. The last view to go calls
// it; a program may call it at its end.
void EndBrowser();
// The process id of this module's browser as its system knows it; 0 when none runs.
DWORD BrowserProcessId();
// Pages whose start completed after their view had given up waiting for it (and had gone): each
// was closed when it came. Tests read it.
unsigned LateStartsClosed();

// JSON helpers for the document objects: a JavaScript string literal of text, and the text of
// a JSON string result (false when the result is not a string).
std::wstring ScriptString(const std::wstring& text);
bool ParseJsonString(const std::wstring& json, std::wstring* text);

}  // namespace pmv
