// Large string results of Runtime.evaluate (a 10 MB mail body is a 20 MB reply) skip the JSON
// document model: the reader keeps the value's JSON text as the browser wrote it, and the UI
// thread turns that text straight into the UTF-16 JSON text a page's JSON.stringify gives.
#pragma once

#include <string>
#include <string_view>

#include "platform/browser/Json.h"

namespace pmb {

// The member of a remote object that holds the raw JSON text (quotes included) of its string.
inline constexpr char kRawStringMember[] = "pmbRawJson";

// When `text` is the reply of an evaluation whose result is a string, builds the message with the
// string's JSON text moved into result.result[kRawStringMember] and returns true; otherwise leaves
// `text` alone and returns false.
bool SplitStringResult(std::string& text, Json* message);

// The UTF-16 JSON text of a JSON string literal (quotes included): non-ASCII as characters,
// quotes, backslashes and control characters escaped as JSON.stringify escapes them.
std::wstring WideJsonString(std::string_view literal);

}  // namespace pmb
