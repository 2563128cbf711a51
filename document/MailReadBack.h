// Text steps of handing a mail back to the host: comparing documents, decoding the engine's
// document source, finding the caret in a converted text, and the document charset of a mail.
#pragma once

#include <string>

#include "text/AddBuffer.h"

// The marker put at the caret so that it can be found again in a converted text.
inline constexpr char kCaretMarker[] = "_{q=6q1EzFjW9HH}_";
inline constexpr int kCaretMarkerLength = 17;

// 1 when the two extended Shift_JIS documents differ in substance: white space never counts,
// comments are equal whatever they hold, tags compare case-insensitively. The walk ends with
// "no difference" as soon as either text ends.
int DocumentDiffers(const char* newHtml, int newLength, const char* oldHtml, int oldLength);

// Makes a header block end with its empty line: a block handed over without it (or without its
// last line's break) gets what it lacks, so what follows is never read as part of its last
// field. An empty block stays empty. Returns 0 when memory ran out.
int EndHeaderBlock(CAddBuffer& header);

// Line and display column of the caret marker in text (extended Shift_JIS): breaks are CR LF, CR
// or LF; pairs and escapes take two cells. While *caretAdvance is above 0 the count goes on past
// the marker, one move per character (tags cost no moves; in plain-text mode they add nothing).
// False when the marker is missing.
bool CountCaretPosition(const char* text, int length, bool plainText, int* caretAdvance,
                        int* column, int* line);

// The charset name of the header block's Content-Type ("shift_jis", "iso-2022-jp", ...), lower
// case; empty when there is none, the value is longer than 118 bytes or the name is 3 bytes or
// shorter.
std::string MailCharsetNameFromHeader(const char* header);
