// Finding the picture links of a document and judging where they point; shared by the body
// preparation, the link rewriting and the image check.
#pragma once

#include <string>

// Which tags and values a scan accepts.
struct ImageLinkRules {
    bool vmlTags = false;              // also "v:imagedata " and "v:image " tags
    bool singleQuotes = true;          // a value may open with a single quote
    bool blanksAfterEquals = false;    // blanks and tabs may stand between "=" and the quote
    bool doubleQuoteEndsOnly = false;  // the value ends at a double quote only (and the text end)
};

// One link: the tag from its "<" to behind its ">" (or the text end) and the value between
// its quotes.
struct ImageLink {
    int tagStart = 0;
    int tagEnd = 0;
    int valueStart = 0;
    int valueEnd = 0;
};

// Where the last search for a tag's ">" began and what it found (-1: none up to the end), so
// that a text full of tags without ">" is walked once, not once per tag. Valid only while the
// text stays as it was; start afresh after changing it.
struct TagEndMemo {
    int from = -1;
    int at = -1;
};

// The next picture tag at or after from (a character start) whose src value is quoted. A tag
// whose first src value is not quoted is passed over. The value ends at the next quote or ">"
// (see the rules) or at the text end.
bool FindImageLink(const char* html, int length, int from, const ImageLinkRules& rules,
                   ImageLink* link, TagEndMemo* memo);

// Where a link points. A link leaves the mail's directory when it is a UNC, device or
// root-relative path, a drive-relative or otherwise odd path with a colon, a file: URL naming a
// host, or when a folder part of it (percent escapes decoded or not) climbs with "..".
enum class LinkKind {
    kRemote,    // a URL of another scheme (http, https, ftp, data, cid, ...): never touched
    kEmpty,     // nothing to look at
    kOutside,   // leaves the mail's directory or cannot be placed: never looked at or rewritten
    kRelative,  // a relative path that stays where it is
    kAbsolute,  // a drive path ("C:\..."), possibly from a file: URL
};

struct LocalLink {
    LinkKind kind = LinkKind::kEmpty;
    int pathStart = 0;  // where the path begins in the value (behind a file: scheme)
};

// Judges the value both as it stands and as the browser reads it (ValueAsBrowserReads); a value
// whose kind the reading changes is kOutside.
LocalLink ClassifyLink(const char* value, int length);

// An attribute value as the browser takes it for an address: character references that stand
// for ASCII characters decoded, tabs and line ends removed, leading and trailing blanks and
// control characters trimmed.
std::string ValueAsBrowserReads(const char* value, int length);

// The kind of a path without scheme (kRelative, kAbsolute, kOutside or kEmpty).
LinkKind ClassifyPath(const char* path, int length);

// Each doubled backslash made one, then every slash made a backslash; double-byte characters
// stay whole.
std::string NormalizeSeparators(const char* path, int length);

// Bytes up to and including the last backslash or slash, or 0.
int FolderPartLength(const char* path, int length);

// A name that can stand behind a folder: not empty, no separator, colon, quote or angle
// bracket, and not made of dots.
bool IsPlainFileName(const std::string& name);

// Whether an absolute or relative path (separators normalized, escapes possibly still in it)
// lies in folder, with or without its percent escapes decoded.
bool PathIsInFolder(const std::string& path, const std::string& folder);

// Whether the text can stand between quote characters of an attribute value.
bool FitsInAttribute(const std::string& value, char quote);
