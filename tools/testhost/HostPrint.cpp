/*
 * The host's print exports answer from g_print, which tests and the main job set through
 * CurrentHostPrint. Every call to any of the four exports adds to calls. WriteViewerSettings and
 * RemoveViewerSettings keep the viewer's print settings under a key in HKEY_CURRENT_USER.
 */
#include "testhost/HostPrint.h"

#include <string.h>

namespace {

constexpr char kViewerKey[] = "Software\\Kelvaro\\Pellimor\\HtmlViewer";

HostPrint g_print;

const char* TextOrNull(const std::optional<std::string>& text) {
    // Counting here means the three text exports are counted along with HeaderView.
    ++g_print.calls;
    // An unset answer gives null.
    return text ? text->c_str() : nullptr;
}

}  // namespace

HostPrint& CurrentHostPrint() { return g_print; }

// Looked up by name in the host's module, as the mail client exports them.
extern "C" __declspec(dllexport) int HeaderView(void) {
    ++g_print.calls;
    return g_print.headerView;
}
extern "C" __declspec(dllexport) const char* SmallCurrentHeader(void) {
    return TextOrNull(g_print.header);
}
extern "C" __declspec(dllexport) const char* CurrentCharSet(void) {
    return TextOrNull(g_print.charset);
}
extern "C" __declspec(dllexport) const char* GetPrintAttachList(void) {
    return TextOrNull(g_print.attachments);
}

bool WriteViewerSettings(DWORD flags, const char* fontName, DWORD fontSize) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kViewerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // ok is chained, so after a failed write the later values are skipped.
    bool ok = RegSetValueExA(key, "flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                             sizeof flags) == ERROR_SUCCESS;
    if (fontName && *fontName) {
        // The length includes the terminating zero, as REG_SZ data needs.
        ok = ok && RegSetValueExA(key, "PrintHeaderFont", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(fontName),
                                  static_cast<DWORD>(strlen(fontName) + 1)) == ERROR_SUCCESS;
    } else {
        // A null or empty font name removes any value left from an earlier write.
        RegDeleteValueA(key, "PrintHeaderFont");
    }
    ok = ok && RegSetValueExA(key, "PrintHeaderFontSize", 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&fontSize),
                              sizeof fontSize) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// RegDeleteKeyA removes only a key that has no subkeys.
void RemoveViewerSettings() { RegDeleteKeyA(HKEY_CURRENT_USER, kViewerKey); }
