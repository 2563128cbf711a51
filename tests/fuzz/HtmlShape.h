// How a browser would read what the editor writes or scans: the markup structure of converted
// text, and the URL a src value turns into.
#pragma once

#include <string>
#include <vector>

// Empty when html (a converted text) is well formed: only the tags the converter writes, every
// attribute value double-quoted and free of "<" and of quotes, text with "<", ">" and '"'
// escaped and "&" starting one of the converter's entities, DIV, A, HTML, HEAD and BODY closed in
// order, no anchor inside an anchor, and each anchor's href equal to its text (after a
// "mailto:"). ISO-2022-JP runs (ESC $ @ or ESC $ B) are opaque text when jisRuns (the page is read
// as ISO-2022-JP); double-byte characters of leadBytes are stepped over whole. Else what is wrong
// and where.
std::string MalformedConvertedHtml(const std::string& html, bool jisRuns, const bool* leadBytes);

// A src value as a browser turns it into a URL: character references decoded (named, decimal,
// hexadecimal, with or without ";"), tabs, CR and LF removed, leading and trailing C0 controls
// and spaces trimmed.
std::string BrowserUrlOf(const std::string& value);

// Empty when the URL stays in the document's folder: no scheme or drive, not beginning with "/"
// or "\", and no ".." segment (also as "%2e") that climbs above the folder. Else why not.
std::string LeavesFolder(const std::string& url);

// The http-equiv values of the meta elements a browser makes of a mail body, read as the engine
// gets the body (escapes turned into characters), with character references decoded: start tags
// outside comments and outside the text of elements such as style, title or script, the first
// http-equiv attribute of each.
std::vector<std::string> MetaHttpEquivValues(const std::string& body);
