// Structure-aware inputs: pieces of the mail and clipboard content the editor parses, assembled
// at random but mostly well-formed, so that a case reaches deep into a parser instead of being
// refused at its first byte. Mutate() then breaks them in small ways.
#pragma once

#include <string>
#include <vector>

#include "FuzzRandom.h"

// --- text (GenText.cpp) --------------------------------------------------------------------
std::string SjisPair(Rng& rng);      // a code page 932 double-byte character, sometimes odd
std::string TextEscape(Rng& rng);    // a four-byte 0x1A escape, sometimes cut or not one
std::string IsoRun(Rng& rng);        // ESC $ B ... ESC ( B, sometimes unclosed or cut by a break
std::string LineBreak(Rng& rng);     // CR LF, LF, CR, CR CR LF, LF CR
std::string MarkedLink(Rng& rng);    // 0x01-0x04, the link text, sometimes a closing mark
std::string UrlOrAddress(Rng& rng);  // what link detection looks for
std::string TextPiece(Rng& rng);     // any one of the above or plain words and blanks
std::string MailText(Rng& rng, int maxPieces);

// --- HTML (GenHtml.cpp) --------------------------------------------------------------------
std::string ImageSource(Rng& rng);  // a picture link of any kind, as written in a src value
std::string HtmlPiece(Rng& rng);    // a tag, a comment, a marker or a run of text
std::string MailHtml(Rng& rng, int maxPieces);
std::string MetaTag(Rng& rng);  // a meta tag, its http-equiv a refresh in some spelling or not
// Text with some of its printable ASCII characters written as escapes of either form.
std::string WithSomeEscapes(const std::string& text, Rng& rng);

// --- headers, JSON, Base64, drop names (GenData.cpp) ----------------------------------------
std::string AttachPath(Rng& rng);  // an X-Attach value, inside the mail's folder or not
std::string HeaderBlock(Rng& rng);
std::wstring WideText(Rng& rng, int maxUnits);  // any UTF-16 units but zero, lone surrogates too
// JSON string literal (with its quotes) of text, using every escape form at random.
std::wstring JsonLiteral(const std::wstring& text, Rng& rng);
std::string RandomBytes(Rng& rng, int maxBytes);
// Base64 of bytes with padding or without, broken by line ends and stray characters.
std::string Base64Text(const std::string& bytes, Rng& rng);
std::wstring DropFileName(Rng& rng);

// --- mutation (Mutate.cpp) -----------------------------------------------------------------
// One to four edits: byte flips, inserted special bytes, removed or doubled ranges, a splice
// from donor, a cut.
void Mutate(std::string& input, const std::string& donor, Rng& rng);

// Wide text as UTF-16 code units in a byte string and back, so wide inputs mutate and minimise
// like byte inputs (an odd last byte is dropped).
std::string WideBytes(const std::wstring& wide);
std::wstring BytesWide(const std::string& bytes);
