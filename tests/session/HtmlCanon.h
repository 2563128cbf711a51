// A comparable form of an HTML document: what a mail shows and links, without what a browser
// is free to change when it parses and writes a document back (implied html/head/body/tbody
// tags, end tags, attribute quoting and order, tag case, white space, entity spelling).
#pragma once

#include <string>
#include <vector>

namespace session_tests {

// Start tags as "<name a=v ...>" with sorted attributes, texts as "#text:...", comments as
// "#comment:...", the document type declaration as "#doctype:..." (lower case, blanks
// collapsed); conditional-comment markers are left out.
std::vector<std::wstring> CanonicalTokens(const std::wstring& html);

// The local picture links (img src values that are neither remote nor inline), in order.
std::vector<std::wstring> LocalPictureLinks(const std::wstring& html);

// The last component of a path (after the last "\" or "/").
std::wstring FileNameOf(const std::wstring& path);

// Joins tokens one a line, for failure messages.
std::wstring JoinLines(const std::vector<std::wstring>& tokens);

}  // namespace session_tests
