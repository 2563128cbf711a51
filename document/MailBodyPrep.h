// The text steps that turn a mail body from the host into the document the editing area loads.
// Everything works on extended Shift_JIS: escapes are passed over as four-byte units and code
// page 932 double-byte pairs are never split. Every scan is bounded by the buffer's length.
#pragma once

#include <string>

#include "text/AddBuffer.h"

// Largest body the editor takes; one byte more is refused with the size message.
inline constexpr int kMaxMailBodyBytes = 0xA00000;

// The engine reads an escape (0x1A and three bytes, or 0x1A "u" and four hexadecimal digits) as
// the character it stands for: one that stands for a printable ASCII character or a blank is
// written as that character, so that the steps after this one see the markup the engine will
// see (a "<meta" or an "<img" spelled with escapes). Returns the number of escapes written so,
// or -1 when memory ran out.
int WriteAsciiEscapesAsCharacters(CAddBuffer& html);

// Drops downlevel-hidden conditional comments ("<!--[if ...]> ... <![endif]-->") whole and the
// markers of downlevel-revealed ones ("<![if ...]>", "<![endif]>"), keeping what they enclose.
void RemoveConditionalComments(CAddBuffer& html);

// A refresh directive of the mail (<meta http-equiv="refresh">, in any letter case or spelling
// the browser reads as "refresh") would replace the mail being edited by another page, a blank
// one or a reload that drops the edits. DisarmRefresh puts kDisarmPrefix in front of each such
// http-equiv value, so that no engine follows it; RearmRefresh takes the prefix off again, so
// the saved mail has its directive as it was. Both return the number of values changed, or -1
// when memory ran out.
inline constexpr char kDisarmPrefix[] = "x-pmh-";
int DisarmRefresh(CAddBuffer& html);
int RearmRefresh(CAddBuffer& html);

// Number of img tags whose src value is quoted.
int CountQuotedImages(const char* html, int length);

// True when the text carries the ISO-2022-JP return-to-ASCII escape ESC ( B anywhere.
bool HasJisEscape(const char* text, int length);

// Puts "<STYLE>\r\n<!--\r\n" styleSheet "-->\r\n</STYLE>\r\n" into the head of html (making a
// head when there is none), unless the first style block already begins with the style sheet.
// With asCharRefs the style sheet goes in through StyleToCharRefs. Returns 1 when inserted, 0
// when already present or empty, -1 when memory ran out.
int InjectStyleSheet(CAddBuffer& html, const char* styleSheet, int styleLength, bool asCharRefs);

// What stands before the document's first element: the document type declaration, comments
// and an XML declaration, from the first to the last (blanks between them kept), or empty.
std::string LeadingProlog(const char* html, int length);

// Puts prolog and a line break in front of html unless html already opens with a prolog of its
// own: an engine gives back the document's elements, but neither its declaration nor the
// comments before them. Returns 0 when memory ran out.
int PutPrologInFront(const std::string& prolog, CAddBuffer& html);

// Appends text to out with every non-ASCII character written as "&#N;" (one UTF-16 unit) or
// dropped (anything that decodes to more or fewer units). Returns 0 when memory ran out.
int StyleToCharRefs(const char* text, int length, CAddBuffer& out);

// Rewrites the first body start tag to begin "<body contenteditable=\"true\"" (editable) or
// "<body", keeping the body's other attributes (colours, margins, styles of a newsletter) and
// dropping any contenteditable of its own; inserts "<body contenteditable=\"true\">" or
// "<body>" when there is none: behind a leading head, else behind the prolog and "<html ...>",
// else at offset 0. Returns 0 when memory ran out.
int MakeBodyEditable(CAddBuffer& html, bool editable);
