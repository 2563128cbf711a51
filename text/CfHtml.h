// The clipboard's "HTML Format" (CF_HTML): a header of decimal byte offsets followed by UTF-8
// HTML. Blocks read from the clipboard come from any program, so every offset is checked before
// it is used and nothing here reads or writes outside the block it is given.
#pragma once

#include <stddef.h>

#include <string>

// Header length of the blocks the editor writes: eight digits for every offset.
inline constexpr size_t kCfHtmlHeaderSize = 168;
// The HTML before and after the fragment in the blocks the editor writes.
inline constexpr char kCfHtmlProlog[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    "<HTML><BODY><!--StartFragment-->";
inline constexpr char kCfHtmlEpilog[] = "<!--EndFragment--></BODY></HTML>";
inline constexpr char kStartFragmentMark[] = "<!--StartFragment-->";
inline constexpr char kEndFragmentMark[] = "<!--EndFragment-->";

// The block for a UTF-8 fragment: header, prolog, fragment, epilog.
std::string BuildCfHtml(const std::string& fragmentUtf8);

// What the header of a block says. A key counts only when its line carries a number.
struct CfHtmlHeader {
    bool hasStartHtml = false;
    bool hasEndHtml = false;
    bool hasStartFragment = false;
    bool hasEndFragment = false;
    size_t startHtml = 0;
    size_t endHtml = 0;
    size_t startFragment = 0;
    size_t endFragment = 0;
    // Where the header's lines end (the HTML begins there when StartHTML cannot be used).
    size_t headerEnd = 0;
};

// The block's used length: its bytes up to the first zero, at most size (a clipboard block is
// often larger than its text).
size_t CfHtmlLength(const char* block, size_t size);

// Reads the header lines after the version line: up to a line that begins with CR or '<', or a
// line without a colon. Each line's number is the run of digits after its last colon.
CfHtmlHeader ReadCfHtmlHeader(const char* block, size_t size);

// The offsets may be used: header end <= StartHTML <= StartFragment <= EndFragment <= size, and the fragment's
// comments, where the block has them, stand exactly where the offsets say.
bool CfHtmlOffsetsUsable(const char* block, size_t size, const CfHtmlHeader& header);

// The fragment [*begin, *end): between the StartFragment and EndFragment comments when both are
// there in that order, else by usable offsets; false when neither.
bool FindCfHtmlFragment(const char* block, size_t size, size_t* begin, size_t* end);

// The HTML the block carries: from StartHTML when the offsets are usable, else from the header's
// end; up to EndHTML when it is usable, else to the block's end. False when there is none.
bool FindCfHtmlDocument(const char* block, size_t size, size_t* begin, size_t* end);

// Wraps the fragment of a block in `open` and `close` for a paste as quotation: every number of a
// header line whose key begins with "End" grows by the wrapper's length, written over the old
// digits aligned to the right (the field's leading zeros stay; a field too narrow is widened, and
// every offset then also moves by the bytes the header grew); `open` goes in at StartFragment and
// `close` where the fragment ended. False, with the block unchanged, when the offsets are not
// usable.
bool WrapCfHtmlFragment(std::string* block, const std::string& open, const std::string& close);
