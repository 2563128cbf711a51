// Ties a mail's img tags to its attachment files. While a mail is edited a picture's src is the
// absolute path of its attachment file; in the mail the host stores it is the bare file name.
//
// Attachment values and links come from mail content, so a path that leaves the mail's
// directory ("..", an absolute, drive or UNC path where a relative one belongs) is never taken
// for one inside it, and a UNC location is never looked at.
#pragma once

#include <string>
#include <vector>

#include "text/AddBuffer.h"

enum class LinkDirection { kLoad, kSave };

// The attach folder: baseFolder (ending with "\"), mailFolder, "\" and the first X-Attach value
// up to and including its last backslash. Empty when there is no X-Attach header, its value has
// no backslash, is valueLimit bytes or longer, climbs out with "..", is absolute, or the folder
// would be 260 bytes or longer.
std::string GetAttachFolder(const char* header, const char* baseFolder, const char* mailFolder,
                            int valueLimit);

// Rewrites the local image links of html from byte start on: load direction puts attachFolder in
// front of the file name ("%23" becomes "#"); save direction cuts the value to the file name,
// decoding percent escapes when the decoded file exists in the attach folder. keepFolders leaves
// folder parts in place. Returns the number of local links seen, or -1 when memory ran out.
int LocalizeImageLinks(CAddBuffer& html, int start, const char* attachFolder,
                       LinkDirection direction, bool keepFolders);

// Decodes "%XX" escapes whose value is 32 or more; returns how many were decoded.
int DecodePercentEscapes(const char* text, int length, std::string* decoded);

// Whether path names the same file as one of the entries (extended Shift_JIS paths, separators
// and letters compared as Windows compares them).
bool PathListed(const std::vector<std::string>& entries, const std::string& path);

// Appends to list every picture path of html (already cut back with keepFolders) that lies in
// attachFolder, each followed by a zero byte; returns the count.
int ListImagesInFolder(const char* html, int length, const char* attachFolder, CAddBuffer& list);

// Compares the picture lists taken before and after an edit. For each old path missing from the
// new list: appends the path and "\n" to question, and the last three components (two folders
// and the file name) with a zero byte to removal. Returns the number of paths in removal.
int CollectRemovedImages(const char* oldList, int oldCount, const char* newList, int newCount,
                         std::string* question, CAddBuffer& removal, int* questionCount);

// What CheckImageAttach needs from the editor window, the host and the engine. The document text
// is worked on in place; the host may replace the header block during AddAttach.
class ImageCheckSite {
public:
    virtual ~ImageCheckSite() = default;
    virtual const char* HeaderText() = 0;  // the current header block, read anew after AddAttach
    virtual std::string BaseFolder() = 0;  // ends with "\"
    virtual std::string MailFolder() = 0;
    virtual bool FileExists(const char* path) = 0;  // extended Shift_JIS
    // Whether the user brought the picture at this absolute path into the mail in this session
    // (inserted, dropped or pasted it). Pictures outside the mail's folder that the mail's own
    // content names are none of the user's: they are never attached.
    virtual bool BroughtByUser(const char* path) = 0;
    // Whether the two files hold the same bytes.
    virtual bool SameContent(const char* path, const char* other) = 0;
    virtual bool AddAttach(const char* path) = 0;
    virtual void RewriteNewPath(char* buffer, int size) = 0;   // the host's optional rewrite
    virtual bool WriteBack(const char* html, int length) = 0;  // false ends the check
    virtual bool AskDeleteBrokenLink(const char* path) = 0;    // true on "Yes"
    virtual void ShowAttachFailed(const char* path) = 0;
    virtual void Log(const char* line) = 0;
    virtual unsigned long TickCount() = 0;
};

struct ImageCheckResult {
    bool changed = false;
    bool secondPassDue = false;  // an attachment was added while others existed
};

// One pass of the image check over html (extended Shift_JIS). wholeBody and prompt are the
// caller's flags (prompt allows the broken-link question and the tag dump); lastDeclinedTick is
// the shared time of the last declined or suppressed question.
ImageCheckResult RunImageCheck(CAddBuffer& html, bool wholeBody, bool prompt, ImageCheckSite& site,
                               unsigned long* lastDeclinedTick);
