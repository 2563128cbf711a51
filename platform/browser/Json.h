// JSON values for protocol messages, and the UTF-8 / UTF-16 conversions at the layer's edge.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace pmb {

using Json = nlohmann::json;

std::string ToUtf8(const std::wstring& text);
std::string ToUtf8(const wchar_t* text);
std::wstring FromUtf8(const std::string& text);
// JSON text of a value as a page's JSON.stringify writes it (UTF-16, no ASCII escaping).
std::wstring DumpJson(const Json& value);
// Parses protocol text; a discarded value when it is not JSON.
Json ParseJson(const std::string& text);

}  // namespace pmb
