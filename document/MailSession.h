// One mail through an editor window: loading the body the host hands over, keeping the header
// block and the pictures in step, and handing header block, HTML and caret back.
#pragma once

#include <windows.h>

#include <string>

#include "text/AddBuffer.h"

struct EditorWindow;

// --- loading (BodyLoad.cpp, TempHtml.cpp) ---------------------------------------------------
// Slot 6: 1 when the body went to the engine, 0 when it was refused (too big) or out of memory.
int LoadMailBody(EditorWindow* editor, const char* header, const char* body, const char* folder,
                 int caretMoves);
// Slot 15: 1 when the document's charset was changed.
int SetMailHeaders(EditorWindow* editor, const char* header, const char* folder);
// Slot 24.
int ReplaceMail(EditorWindow* editor, const char* header, const char* body, const char* folder);
// Writes the prepared body to the thread's temporary file and navigates to it (or keeps it in
// memory for about:blank when the file cannot be written).
void WriteTempHtml(EditorWindow* editor, const CAddBuffer& html);
// Replaces wide by the UTF-16 form of length bytes of extended Shift_JIS text (WideData(),
// Length() in bytes); false when memory ran out.
bool WideCopyOf(const char* text, int length, CAddBuffer& wide);
// The thread's temporary file: base folder + "TempMail\HtmlEditTemp<thread id>.html".
std::string TempHtmlPath();
// IE engine: the document's charset follows the mail's Content-Type. 1 when it changed.
int UpdateDocumentCharset(EditorWindow* editor);
// The host's base folder, ending with "\" (empty when the host gives none).
std::string HostBaseFolder();

// --- pictures and attachments (ImageAttach.cpp) ---------------------------------------------
// 1 when the document was changed.
int CheckImageAttach(EditorWindow* editor, bool wholeBody, bool prompt);
// Pictures of the document inside the attach folder (paths each followed by a zero byte):
// count, 0 when there is nothing to offer, -1 when the document cannot be read.
int ListAttachedImages(EditorWindow* editor, CAddBuffer& list);
void OfferAttachmentRemoval(EditorWindow* editor, const CAddBuffer& oldList, int oldCount);
// Slot 36.
int InsertImage(EditorWindow* editor, const char* path);

// --- paragraph form (PasteForms.cpp) -----------------------------------------------------------
// After a list or outdent command switched a list off: the P paragraphs of the selection, or the
// P paragraph around the caret, become the DIV paragraphs the editor writes everywhere. 1 when
// something was converted.
int ConvertParagraphsToDivs(EditorWindow* editor);

// --- the editor's own pastes (ClipboardPaste.cpp) ----------------------------------------------
// The clipboard wrapped in a left-bordered quotation; the user's clipboard is kept. 1 when the
// paste ran (and the clipboard was given back), 0 otherwise.
int PasteAsQuotation(EditorWindow* editor);
// Only the clipboard's Unicode text. 1 when a paste ran.
int PasteAsPlainText(EditorWindow* editor);
// The clipboard's text built into HTML at the caret, for an area that takes HTML (0 for the
// others); the paste failure message when the area refused it.
int PasteClipboardTextToEdge(EditorWindow* editor);
// The text as HTML, a DIV per line (at most 104,857,600 bytes of it), at the caret: 1 when the
// area took it.
int PasteTextToEdge(EditorWindow* editor, const wchar_t* text);

// A picture alone on the clipboard (PNG or a DIB) becomes a PNG file inserted at the caret as a
// picture the user chose, attached when the mail is saved (ClipboardPicture.cpp). 0 when the
// clipboard holds text, HTML or no picture.
int PasteClipboardPicture(EditorWindow* editor);

// --- the copy fix-up (CopyFixUp.cpp) -------------------------------------------------------------
// On a clipboard change: a copy out of the IE engine whose HTML shows paragraph breaks loses the
// doubled line breaks of its text forms, once (the clipboard is marked).
void FixCopiedText(EditorWindow* editor);
// The HTML shows paragraph breaks: "</DIV><DIV>", or a P or LI tag of Word's class MsoNormal.
bool CopyFixUpShowsParagraphs(const std::string& html);

// --- text at the caret (TextAtCaret.cpp) -------------------------------------------------------
// Slot 25: the text goes in at the caret, each line break as the Return key.
int InsertTextAtCaret(EditorWindow* editor, const char* text);
// Slot 37: the body first (IE view only), then the header fields.
int FindTextInMail(EditorWindow* editor, const char* text);

// --- saving (MailSave.cpp, CaretHandBack.cpp) -----------------------------------------------
int PreSaveMail(EditorWindow* editor);
int GetMailHeader(EditorWindow* editor, char* output, int capacity);
int GetMailHtml(EditorWindow* editor, char* output, int capacity, const char* folder);
// The caret as line and display column of the document's source (or of the host's plain-text
// rendering of it); leaves the caret marker in the document. False when it cannot be placed.
bool LocateCaret(EditorWindow* editor, int* column, int* line, bool plainText);
