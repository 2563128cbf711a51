/*
 * Opens the editor's help for a numeric topic. With English texts, ShowHelpIn first builds an
 * online address. OnlineHelpAddress reads the help header to map the topic to an alias, then looks
 * the alias up in the help project's ALIAS section to get a file name. It joins the site, the
 * lowercased library name, the version and the escaped file name. When that yields an address it
 * goes to the shell; otherwise the problem is shown in a box and, as for non-English texts, the
 * compiled help in the same folder opens through the lazily loaded HtmlHelpW.
 */
#include "process/Help.h"

#include <htmlhelp.h>
#include <shellapi.h>
#include <string.h>
#include <wctype.h>
#include <ctype.h>

#include <string>

#include "platform/ScopedWin.h"
#include "process/ProcessState.h"
#include "process/SystemInfo.h"
#include "text/BoundedFormat.h"

namespace {

// The maker's web site; the online help page lies under it.
constexpr wchar_t kOnlineHelpSite[] = L"https://help.pmhtmledit.example";
// Header files of this many bytes (256 KiB) or more are refused before any read.
constexpr DWORD kHelpHeaderLimit = 0x40000;
// Longest help file name, after its folder part is dropped, that still goes into the address.
constexpr size_t kHelpFileNameLimit = 511;

using HtmlHelpProc = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

// The help header's line for a topic: "#define ALIAS<tab>topic", the number followed by more of
// the line (its line break) and not by another digit. The alias, or empty.
std::string FindTopicAlias(const std::string& header, int topic) {
    // Example: topic 103 gives "\t103"; it matches "#define IDH_X\t103", but in "#define
    // IDH_Y\t1030" the digit after it rejects the line.
    const std::string number = "\t" + std::to_string(topic);
    size_t line = 0;
    while (line < header.size()) {
        // Lines end at CR or LF; a CRLF pair yields an empty line between them, which the "#define
        // " test skips.
        size_t end = header.find_first_of("\r\n", line);
        if (end == std::string::npos) end = header.size();
        const std::string text = header.substr(line, end - line);
        if (text.rfind("#define ", 0) == 0) {
            const size_t at = text.find(number);
            const size_t after = at + number.size();
            // The line must go on after the number (at least its line break).
            if (at != std::string::npos && (after < text.size() || end < header.size()) &&
                (after >= text.size() || !isdigit(static_cast<unsigned char>(text[after])))) {
                // The alias starts right after "#define " (8 characters) and runs to the first
                // space, tab or control character.
                size_t stop = 8;
                while (stop < text.size() && static_cast<unsigned char>(text[stop]) > ' ') ++stop;
                return text.substr(8, stop - 8);
            }
        }
        // After the last line, end is header.size(), so this step leaves the loop.
        line = end + 1;
    }
    return {};
}

// Fills text with the whole file, or returns false with *problem set to the message to show; an
// empty file reads as an empty text and succeeds.
bool ReadHelpHeader(const std::wstring& path, std::string* text, const char** problem) {
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *problem = "HelpSub: PmHtmlEditHelp.h not found.";
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart >= kHelpHeaderLimit) {
        *problem = "HelpSub: PmHtmlEditHelp.h file size too big.";
        return false;
    }
    text->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // A short read also fails, so text never holds a partly read header.
    if (!ReadFile(file.get(), text->data(), static_cast<DWORD>(text->size()), &read, nullptr) ||
        read != text->size()) {
        *problem = "HelpSub: PmHtmlEditHelp.h ReadFile failed.";
        return false;
    }
    return true;
}

// The file name goes into the address's query: anything but plain name characters is escaped,
// so a name can never end the query or add to it.
std::wstring QueryEscaped(const std::wstring& text) {
    // Example: "a b.htm" becomes "a%20b.htm"; any other unit is escaped byte by byte from its
    // UTF-8 form, so U+00E9 gives "%C3%A9".
    std::wstring out;
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
            c == L'.' || c == L'-' || c == L'_') {
            out += c;
            continue;
        }
        char utf8[8];
        // Each UTF-16 unit is converted alone; when the conversion gives no bytes, that character
        // is left out of the result.
        const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof utf8, nullptr, nullptr);
        for (int i = 0; i < n; ++i) {
            wchar_t hex[4];
            // Four wide characters hold "%XX" and its terminator.
            BoundedPrintfW(hex, 4, L"%%%02X", static_cast<unsigned char>(utf8[i]));
            out += hex;
        }
    }
    return out;
}

// The module's file name without folder or extension, lowercased; empty when the path cannot be
// read or fills MAX_PATH.
std::wstring LibraryNameLower() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(LibraryInstance(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring name(path, n);
    // Both slash kinds count here; with no slash, npos + 1 is 0 and the whole path is kept.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
    return name;
}

// The narrow message is widened byte by byte, which keeps ASCII text as it is.
void ShowHelpProblem(const char* problem) {
    std::wstring text(problem, problem + strlen(problem));
    MessageBoxW(nullptr, text.c_str(), L"", MB_ICONERROR | MB_SYSTEMMODAL);
}

HtmlHelpProc HelpViewer() {
    // The viewer is loaded once and kept: its windows outlive the call that opened them.
    static HtmlHelpProc viewer = [] {
        // A failed load leaves null cached, so compiled help stays unavailable for the rest of the
        // process; the module is never freed here.
        HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpProc>(GetProcAddress(module, "HtmlHelpW"))
                      : nullptr;
    }();
    return viewer;
}

}  // namespace

// Unlike LibraryNameLower, only a backslash splits the path here, and the result keeps it, so file
// names can be appended directly.
std::wstring EditorFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(LibraryInstance(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring folder(path, n);
    const size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    folder.resize(slash + 1);
    return folder;
}

std::wstring OnlineHelpAddress(const std::wstring& folder, int topic, const char** problem) {
    std::string header;
    // Every empty return below sets *problem to a message of its own.
    if (!ReadHelpHeader(folder + L"PmHtmlEditHelp.h", &header, problem)) return {};
    const std::string alias = FindTopicAlias(header, topic);
    if (alias.empty()) {
        *problem = "HelpSub: Help id not found.";
        return {};
    }
    wchar_t file[1024] = {};
    const std::wstring key(alias.begin(), alias.end());
    // Reads the ALIAS section of the project file; an absent key or file leaves the empty default,
    // reported below, and longer values are cut to 1023 characters.
    GetPrivateProfileStringW(L"ALIAS", key.c_str(), L"", file, 1024,
                             (folder + L"PmHtmlEdit.hhp").c_str());
    std::wstring name = file;
    if (name.empty()) {
        *problem = "HelpSub: Alias not found.";
        return {};
    }
    // Only the part after the last backslash is kept: "html\keys.htm" gives "keys.htm".
    name = name.substr(name.find_last_of(L'\\') + 1);
    if (name.size() > kHelpFileNameLimit) {
        *problem = "HelpSub: Help file name too long.";
        return {};
    }
    const int version = EditorVersionNumber();
    wchar_t versionText[32];
    // Example: version 123 gives "1.23" and 105 gives "1.05".
    BoundedPrintfW(versionText, 32, L"%0u.%02u", static_cast<unsigned>(version / 100),
                   static_cast<unsigned>(version % 100));
    return std::wstring(kOnlineHelpSite) + L"/help.html?app=" + LibraryNameLower() +
           L"&version=" + versionText + L"&file=" + QueryEscaped(name);
}

// An unreadable module path gives an empty folder, which ShowHelpIn treats as having no online
// address.
HWND ShowHelp(int topic) { return ShowHelpIn(EditorFolder(), topic); }

HWND ShowHelpIn(const std::wstring& folder, int topic) {
    if (Process().englishTexts) {
        // This message is shown only when folder is empty and no lookup runs.
        const char* problem = "HelpSub: pchBaseName == NULL";
        const std::wstring address = folder.empty() ? std::wstring()
                                                    : OnlineHelpAddress(folder, topic, &problem);
        if (!address.empty()) {
            // The shell's result is not checked: once an address exists, the compiled help is not
            // opened.
            ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return nullptr;
        }
        // A failed lookup is shown, then falls through to the compiled help.
        ShowHelpProblem(problem);
    }
    HtmlHelpProc viewer = HelpViewer();
    if (!viewer) return nullptr;
    const std::wstring file = folder + L"PmHtmlEdit.chm";
    // First opens the file's default page, then moves to the context id; the caller gets the
    // window from the second call.
    viewer(GetDesktopWindow(), file.c_str(), HH_DISPLAY_TOPIC, 0);
    return viewer(GetDesktopWindow(), file.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(topic));
}
