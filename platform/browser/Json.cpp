/*
 * Converts text between UTF-16 and UTF-8 with the Windows conversion calls, and wraps
 * nlohmann::json's dump and parse. Each conversion first asks for the needed size with a null
 * buffer, then fills a string of exactly that size. Empty input returns an empty string without
 * calling the system.
 */
#include "platform/browser/Json.h"

#include <windows.h>

namespace pmb {

std::string ToUtf8(const wchar_t* text) {
    if (text == nullptr || *text == 0) return {};
    const int length = static_cast<int>(wcslen(text));
    // The length is passed explicitly, so the terminating null is not converted and the result has
    // no trailing zero.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

std::wstring DumpJson(const Json& value) {
    // Indent -1 gives compact text, and ensure_ascii false keeps non-ASCII as characters. Invalid
    // UTF-8 inside strings becomes U+FFFD instead of throwing.
    return FromUtf8(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// With allow_exceptions false, malformed text yields a discarded value instead of an exception.
Json ParseJson(const std::string& text) { return Json::parse(text, nullptr, false); }

}  // namespace pmb
