// One mail through an editor window: a mail folder with its attachments in the test host's base
// folder, the header block that lists them, loading through slot 6 and reading back through
// slots 16 and 7.
#pragma once

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "testhost/HostMail.h"
#include "seam/SeamFormat.h"

namespace session_tests {

// Extended Shift_JIS (the editor's text form) to and from UTF-16.
std::string MailText(const std::wstring& text);
std::wstring WideOf(const std::string& mailText);
std::wstring ReadUtf8File(const std::wstring& path);
std::string Utf8Of(const std::wstring& text);  // for failure messages
bool FileExists(const std::wstring& path);
// The file a load hands to the engine: this thread's temporary file below the base folder.
std::wstring TempMailFilePath(const std::wstring& baseFolder);

// A string value of the editor's settings key, restored (or removed) when the object ends.
class StringSetting {
public:
    StringSetting(const wchar_t* name, const std::wstring& value);
    ~StringSetting();
    StringSetting(const StringSetting&) = delete;
    StringSetting& operator=(const StringSetting&) = delete;

private:
    std::wstring name_;
    std::wstring old_;
    bool hadOld_ = false;
};

const char* EngineName(int engine);

class SessionTest : public window_tests::WindowTest {
protected:
    void TearDown() override;

    // Enters the editor with the given engine (2 IE view, 1 engine library); the style sheet
    // setting is emptied unless keepStyleSheet, so documents come back as they went in.
    void EnterEngine(int engine, bool keepStyleSheet = false, DWORD detail = 0);
    // The same with the test copy of the editor library, whose editing command wrapper
    // EditingCommand reaches.
    void EnterEngineWithCommands(int engine);
    // The wrapper's answer for the named command (with a string value when given one).
    long EditingCommand(HWND window, const wchar_t* name, const wchar_t* value = nullptr);
    // A mail folder "Mail\<name>" under the base folder, with its "Attach" folder.
    std::string MakeMailFolder(const std::string& name);
    // The mail's directory as a Windows path with a final backslash.
    std::wstring MailDirectory(const std::string& folder) const;
    // Writes a small PNG picture; returns its path.
    std::wstring WritePicture(const std::wstring& path);
    // From, To, Subject, Date, Content-Type and one X-Attach per attachment value.
    static std::string HeaderBlock(const std::vector<std::string>& attachValues,
                                   const std::string& charset = "iso-2022-jp");

    // A new full-mode window with the mail loaded and its document ready; null on failure.
    HWND OpenMail(const std::string& header, const std::string& body, const std::string& folder);
    bool WaitDocumentReady(HWND window, DWORD timeoutMs = 30000);
    // Slot 7 (size query first, then the copy) and slot 16; the text as returned.
    std::string ReadMail(HWND window, const std::string& folder);
    std::string ReadHeader(HWND window);
    // What the toolbar's refresh reads at the caret now; false when the read failed. Only with
    // the test copy of the library.
    bool ToolbarFormat(HWND window, SeamFormat* format);
    // The body as the editing area holds it now (empty when it cannot be read).
    std::wstring BodyHtml(HWND window);
    // A key pressed in the editing area's window as the user presses it, with Ctrl and Shift
    // as given.
    void PressKey(HWND window, UINT key, bool ctrl = false, bool shift = false);
    // Holds the editor's clock at tick (0 lets it run); only with the test copy of the library.
    void HoldClock(DWORD tick);

    std::vector<std::unique_ptr<StringSetting>> strings_;
    int engine_ = 2;

private:
    void EnterWith(int engine, bool keepStyleSheet, DWORD detail, const std::wstring& folder);
    using SeamCommand = long(PMCALL*)(HWND, const wchar_t*, const wchar_t*);
    SeamCommand command_ = nullptr;
    using SeamHoldClock = void(PMCALL*)(DWORD);
    SeamHoldClock holdClock_ = nullptr;
    using SeamToolbarFormat = int(PMCALL*)(HWND, SeamFormat*);
    SeamToolbarFormat toolbarFormat_ = nullptr;
    using SeamBodyHtml = BSTR(PMCALL*)(HWND);
    SeamBodyHtml bodyHtml_ = nullptr;
};

}  // namespace session_tests
