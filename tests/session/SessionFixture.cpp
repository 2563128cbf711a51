/*
 * Provides text and file helpers and the SessionTest fixture steps that drive the editor through
 * the host's function table. MailText and WideOf convert between wide strings and the mail's byte
 * text through WideToText and TextToWide, and the UTF-8 helpers serve file contents. StringSetting
 * overrides one value under the editor's registry key for its lifetime. EnterWith sets the engine
 * and enters the editor, OpenMail loads a body and waits for the document, and ReadMail and
 * ReadHeader fetch text by asking for a length and then filling a buffer. The seam entry points
 * are resolved only by EnterEngineWithCommands and reset in TearDown.
 */
#include "SessionFixture.h"

#include "testhost/HostFiles.h"
#include "text/ExtSjis.h"

namespace session_tests {

namespace {

// StringSetting's constructor and destructor both use this key, so a restore lands where the
// override went.
constexpr wchar_t kEditorKey[] = L"Software\\Kelvaro\\Pellimor\\HtmlEditor";

// A 1x1 red PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
    0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
    0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

}  // namespace

std::string MailText(const std::wstring& text) {
    // The buffer is sized for up to four bytes per UTF-16 unit plus one; the end pointer
    // WideToText returns trims it to what was written.
    std::string out(text.size() * 4 + 1, '\0');
    char* end = WideToText(out.data(), text.c_str(), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

std::wstring WideOf(const std::string& mailText) {
    // One wide unit per byte plus one; the returned end pointer trims the rest.
    std::wstring out(mailText.size() + 1, L'\0');
    wchar_t* end = TextToWide(out.data(), mailText.c_str(), static_cast<int>(mailText.size()));
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// Returns an empty string when the file cannot be opened. Only the low 32 bits of the size are
// used, and the text is cut to the bytes one read call returned.
std::wstring ReadUtf8File(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        units);
    return text;
}

std::string Utf8Of(const std::wstring& text) {
    // The first call asks only for the byte count, and the second fills a buffer of that size.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

bool FileExists(const std::wstring& path) {
    // Directories also count as existing.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates the key if it is missing. An old value is remembered only when it reads back as REG_SZ;
// otherwise the destructor deletes the value instead of restoring it.
StringSetting::StringSetting(const wchar_t* name, const std::wstring& value) : name_(name) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t old[4096] = {};
    // The size leaves out one wchar_t, so the zero-filled buffer stays terminated even when the
    // stored string lacks a terminator.
    DWORD type = 0, size = sizeof old - sizeof(wchar_t);
    hadOld_ = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) ==
                  ERROR_SUCCESS &&
              type == REG_SZ;
    old_ = old;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

StringSetting::~StringSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (hadOld_) {
        RegSetValueExW(key, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                       static_cast<DWORD>((old_.size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key, name_.c_str());
    }
    RegCloseKey(key);
}

// 1 maps to "EngineLibrary"; every other number maps to "IeView".
const char* EngineName(int engine) { return engine == 1 ? "EngineLibrary" : "IeView"; }

// The seam pointers are cleared so none carries into the next test. strings_ is cleared after
// WindowTest::TearDown, so overridden settings are restored only after the editor has been torn
// down.
void SessionTest::TearDown() {
    if (holdClock_) holdClock_(0);  // the next test's editor runs with the system's clock
    holdClock_ = nullptr;
    toolbarFormat_ = nullptr;
    bodyHtml_ = nullptr;
    CurrentMail().editor = nullptr;
    WindowTest::TearDown();
    strings_.clear();
}

void SessionTest::EnterEngine(int engine, bool keepStyleSheet, DWORD detail) {
    // With no editor folder given, the seam pointers stay null and EditingCommand returns
    // E_NOTIMPL.
    EnterWith(engine, keepStyleSheet, detail, L"");
}

// Only the command and clock entry points are required; toolbarFormat_ and bodyHtml_ may stay
// null, and ToolbarFormat and BodyHtml then return false or an empty string.
void SessionTest::EnterEngineWithCommands(int engine) {
    EnterWith(engine, false, 0, ProgramFolder() + L"fixtures\\seam");
    if (HMODULE module = host_ ? host_->EditorModule() : nullptr) {
        command_ = reinterpret_cast<SeamCommand>(GetProcAddress(module, "SeamEditingCommand"));
        holdClock_ = reinterpret_cast<SeamHoldClock>(GetProcAddress(module, "SeamHoldClock"));
        toolbarFormat_ = reinterpret_cast<SeamToolbarFormat>(GetProcAddress(module, "SeamToolbarFormat"));
        bodyHtml_ = reinterpret_cast<SeamBodyHtml>(GetProcAddress(module, "SeamBodyHtml"));
    }
    ASSERT_NE(command_, nullptr) << "the test copy of the editor library";
    ASSERT_NE(holdClock_, nullptr) << "the test copy of the editor library";
}

bool SessionTest::ToolbarFormat(HWND window, SeamFormat* format) {
    return toolbarFormat_ && toolbarFormat_(window, format) != 0;
}

std::wstring SessionTest::BodyHtml(HWND window) {
    BSTR body = bodyHtml_ ? bodyHtml_(window) : nullptr;
    // Copying by SysStringLen keeps embedded nulls; SysFreeString does nothing on a null BSTR.
    std::wstring text = body ? std::wstring(body, SysStringLen(body)) : std::wstring();
    SysFreeString(body);
    return text;
}

// Ctrl and Shift are set in this thread's keyboard state so the engine window sees them while
// handling the two synchronous messages, and the saved state is then put back. lParam 1 is a
// repeat count of one, and 0xC0000001 also sets the previous-state and transition bits a key-up
// carries.
void SessionTest::PressKey(HWND window, UINT key, bool ctrl, bool shift) {
    HWND target = table_->GetEngineWindow(window);
    BYTE saved[256], keys[256];
    GetKeyboardState(saved);
    memcpy(keys, saved, sizeof keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(target, WM_KEYDOWN, key, 1);
    SendMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    SetKeyboardState(saved);
}

void SessionTest::HoldClock(DWORD tick) {
    ASSERT_NE(holdClock_, nullptr) << "enter with the test copy of the library";
    holdClock_(tick);
}

long SessionTest::EditingCommand(HWND window, const wchar_t* name, const wchar_t* value) {
    return command_ ? command_(window, name, value) : E_NOTIMPL;
}

// engine_ is set before Enter because WaitDocumentReady reads it. Unless keepStyleSheet is true,
// the StyleSheet setting is blanked until strings_ is cleared in TearDown.
void SessionTest::EnterWith(int engine, bool keepStyleSheet, DWORD detail,
                            const std::wstring& folder) {
    engine_ = engine;
    if (!keepStyleSheet) strings_.push_back(std::make_unique<StringSetting>(L"StyleSheet", L""));
    window_tests::EditorSetup setup;
    setup.engine = static_cast<DWORD>(engine);
    setup.detail = detail;
    setup.editorFolder = folder;
    Enter(setup);
    CurrentMail().table = table_;
}

// Each level is created in turn because CreateDirectoryW makes only one. The returned folder is
// relative to the base folder, e.g. "Mail\\inbox".
std::string SessionTest::MakeMailFolder(const std::string& name) {
    const std::string folder = "Mail\\" + name;
    CreateDirectoryW((host_->BaseFolder() + L"Mail").c_str(), nullptr);
    CreateDirectoryW(MailDirectory(folder).c_str(), nullptr);
    CreateDirectoryW((MailDirectory(folder) + L"Attach").c_str(), nullptr);
    return folder;
}

std::wstring SessionTest::MailDirectory(const std::string& folder) const {
    // The trailing backslash lets callers append a file name directly.
    return host_->BaseFolder() + WideOf(folder) + L"\\";
}

// Overwrites any existing file; a failure to open is ignored, and the path is returned either way.
std::wstring SessionTest::WritePicture(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, kPng, sizeof kPng, &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

std::wstring TempMailFilePath(const std::wstring& baseFolder) {
    wchar_t name[64];
    // Naming the file after the calling thread's id gives one file per thread under TempMail.
    swprintf(name, 64, L"TempMail\\HtmlEditTemp%lu.html", GetCurrentThreadId());
    return baseFolder + name;
}

std::string SessionTest::HeaderBlock(const std::vector<std::string>& attachValues,
                                     const std::string& charset) {
    // The fixed header lines pass through MailText, so they are in the mail's byte text; then come
    // the Content-Type with the given charset, one X-Attach line per value, and the blank line
    // that ends the header.
    std::string header = MailText(
        L"From: 佐藤 花子 <hanako@example.jp>\r\n"
        L"To: yamada@example.jp\r\n"
        L"Subject: 打ち合わせの件\r\n"
        L"Date: Sun, 13 Dec 2026 10:00:00 +0900\r\n");
    header += "Content-Type: text/html; charset=" + charset + "\r\n";
    for (const std::string& value : attachValues) header += "X-Attach: " + value + "\r\n";
    return header + "\r\n";
}

bool SessionTest::WaitDocumentReady(HWND window, DWORD timeoutMs) {
    const bool ready = window_tests::PumpUntil(
        [&] {
            EditorWindow* record = Record(window);
            // The IE view must also report itself no longer busy; for engine 1, documentReady
            // alone is enough.
            return record && record->documentReady &&
                   (engine_ == 1 || table_->IsEngineBusy(window) == 0);
        },
        timeoutMs);
    // The IE view checks its pictures 100 ms after the document completes; the engine library's
    // document takes a moment more before text can go in at its caret (more on a loaded machine).
    window_tests::Pump(engine_ == 1 ? 800 : 400);
    return ready;
}

// CurrentMail is filled before the body loads. Any failure returns nullptr, even though the window
// was already created and shown.
HWND SessionTest::OpenMail(const std::string& header, const std::string& body,
                           const std::string& folder) {
    HWND window = Create();
    if (!window) return nullptr;
    table_->ShowEditorWindow(window);
    HostMail& mail = CurrentMail();
    mail.editor = window;
    mail.header = header;
    mail.folder = folder;
    if (!table_->LoadMailBody(window, header.c_str(), body.c_str(), folder.c_str(), 0))
        return nullptr;
    return WaitDocumentReady(window) ? window : nullptr;
}

std::string SessionTest::ReadMail(HWND window, const std::string& folder) {
    char probe[1] = {'x'};
    // A one-byte probe returns the needed length. The second call gets length + 1 bytes and must
    // report the same length, otherwise the result is empty.
    const int length = table_->GetMailHtml(window, probe, 1, folder.c_str());
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int again = table_->GetMailHtml(window, text.data(), length + 1, folder.c_str());
    if (again != length) return {};
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string SessionTest::ReadHeader(HWND window) {
    char probe[1] = {'x'};
    // Same probe-then-fill pattern as ReadMail, used here without checking the returned length.
    const int length = table_->GetMailHeader(window, probe, 1);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    table_->GetMailHeader(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace session_tests
