// The record behind every editor window: reached through the window's user data and checked by
// its leading magic value before any slot touches it.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EditingArea.h"
#include "engine/EditingAreaEvents.h"
#include "platform/ScopedWin.h"
#include "text/AddBuffer.h"

inline constexpr uint32_t kEditorWindowSignature = 0x12345678;
// The host looks editor windows up by this class name; it is registered with the ANSI call.
inline constexpr char kEditorWindowClassA[] = "OrvaneMail_HtmlEditorClass_NotAppX";
inline constexpr wchar_t kEditorWindowClass[] = L"OrvaneMail_HtmlEditorClass_NotAppX";

// Where the keyboard focus belongs.
enum EditorField { kFieldBody = 0, kFieldFrom, kFieldSubject, kFieldTo, kFieldCc, kFieldBcc };

struct EditorWindow;

// The editor's answers to its editing area and what it does when the area reports.
class EditorAreaEvents final : public EditingAreaEvents {
public:
    explicit EditorAreaEvents(EditorWindow* editor) : editor_(editor) {}
    HWND EditorWindowHandle() override;
    bool ShowsMailOnly() override;
    bool HasPendingDocument() override;
    bool TakePendingDocument(std::wstring* html) override;
    void OnDocumentReady(bool hasDocument, bool focusInArea) override;

private:
    EditorWindow* editor_;
};

struct EditorWindow {
    uint32_t magic = kEditorWindowSignature;  // first field: the host-facing slots check it
    HWND window = nullptr;
    bool creating = false;                // CreateWindowEx for this record has not returned
    bool destroyedWhileCreating = false;  // its window went meanwhile: the creator frees it
    // The editing area, whichever engine draws it, with the engine objects behind it; null
    // while there is none. The document and window code go through it.
    std::unique_ptr<EditingArea> area;
    EditorAreaEvents areaEvents{this};
    HWND headerPane = nullptr;  // null in body-only mode
    HWND nextClipboardViewer = nullptr;
    bool inClipboardChain = false;
    bool forwardingDrawClipboard = false;
    DWORD clipboardJoinTick = 0;
    RECT headerRect{};  // client rectangle of the header pane; its height is used in the layout
    int headerHeight = 0;
    bool firstFocusAfterLoad = true;
    DWORD engineCreatedTick = 0;
    bool altKeyFocus = false;  // focus taken only to pass an Alt combination to the host
    bool engineTabPending = false;
    DWORD tabTick = 0;
    int editHeight = 0;
    int lineHeight = 0;
    bool caretClickDone = false;
    int currentField = kFieldFrom;
    bool addressFieldFocused = false;
    int caretAdvance = 0;      // caret-right moves still owed after a load
    DWORD caretQueryTick = 0;  // first GetPendingCaretMoves answer after a load (0: none yet)
    bool renameHostMenu = false;
    unsigned menuRenamedAt = 0;  // Process().settingsAccepted when the menu was last renamed
    bool documentReady = false;
    int imagesPending = 0;
    POINT caretPoint{-1, -1};
    CAddBuffer headerText;
    HWND toolbar = nullptr;
    HWND toolbarHost = nullptr;
    int toolbarHeight = 0;
    HWND fontNameCombo = nullptr;
    HWND fontSizeCombo = nullptr;
    ScopedGdiObject uiFont;
    int zoomDpi = 96;
    int dpi = 96;
    bool bodyOnly = false;
    bool focusRecheck = false;
    int printState = 0;  // 0 idle, 1 waiting to print, 2 printing
    bool printPreview = false;
    std::string tempHtmlPath;  // print copy still to delete (extended Shift_JIS)
    DWORD printWaitSince = 0;
    bool printCopyLoaded = false;  // the area reported the print copy's document complete

    // Document text still to be written into the next blank document: the body could not go
    // through the temporary file.
    std::optional<std::wstring> pendingHtml;

    // The mail being edited.
    std::string mailFolder;  // relative to the host's base folder (extended Shift_JIS, < 260 bytes)
    CAddBuffer loadedHtml;   // the body last handed to the engine, before it was made editable
    std::string prolog;      // the body's declaration and comments before its first element
    // Pictures from outside the mail's folder that the user brought in during this mail's
    // session (absolute extended Shift_JIS paths): the only outside files ever attached.
    std::vector<std::string> userPictures;
    DWORD loadTick = 0;
    bool imageCheckRunning = false;
    bool dpiChanging = false;  // the header pane is being re-measured for a new DPI
};

// Notes a picture the user chose (Insert Image, a drop, a paste), so the save attaches it
// wherever it lies; pictures that only the mail's content names never are.
inline void RememberUserPicture(EditorWindow* editor, const std::string& path) {
    if (path.empty()) return;
    for (const std::string& known : editor->userPictures)
        if (known == path) return;
    editor->userPictures.push_back(path);
}

// Where the editing area starts in the editor window's client: below the header pane (absent
// when only the body is edited) and the toolbar.
inline int EditingAreaTop(const EditorWindow* editor) {
    const int header = !editor->bodyOnly && editor->headerPane
                           ? editor->headerRect.bottom - editor->headerRect.top
                           : 0;
    return header + editor->toolbarHeight;
}

// The live record of an editor window of this process, or null for anything else: a null or
// dead handle, another process's window, a window of another class, or a record whose magic is
// wrong. The class and process checks come first so a foreign window's user data is never
// taken for a pointer.
EditorWindow* EditorFromWindow(HWND hwnd);
