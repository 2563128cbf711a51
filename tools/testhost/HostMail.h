// The mail the test host has open in an editor window: its header block and folder, and the
// host's side of the attachments (adding a picture as an attachment file, dropping attachments)
// the way the mail client keeps them, so that the editor's picture handling can be watched.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "PmHtmlEditApi.h"

// What AddAttach does with a picture.
enum class AttachMode {
    kCopy,        // copies it into the attach folder, adds one X-Attach header
    kRefuse,      // reports failure
    kNoHeader,    // reports success without adding a header
    kTwoHeaders,  // copies it and adds its header twice
};

struct HostMail {
    const PmEditorFunctionTable* table = nullptr;
    HWND editor = nullptr;
    std::string header;  // extended Shift_JIS lines with CR LF, ending with an empty line
    std::string folder;  // relative to the base folder, no final backslash
    std::string attachSubfolder = "Attach";  // where copies go, under the mail's directory
    AttachMode attachMode = AttachMode::kCopy;
    std::string rewriteSuffix;  // appended by the rewrite service when not empty

    std::vector<std::string> attachRequests;             // paths AddAttach was called with
    std::vector<std::vector<std::string>> removedLists;  // RemoveAttachments calls
    std::vector<std::string> rewritten;                  // paths the rewrite service saw
    int plainTextCalls = 0;

    // The mail's directory: base folder, folder, "\" (code page 932).
    std::string Directory() const;
};

// The host's open mail (one per process, as the services have no context).
HostMail& CurrentMail();

// Host services over CurrentMail().
int PMCALL HostMailAddAttach(const char* path);
void PMCALL HostMailRemoveAttachments(const char** paths, int count);
void PMCALL HostMailRewriteAttachPath(char* buffer, int size);

// A small HTML to text renderer standing in for the mail client's own (exported by name).
std::string RenderPlainText(const char* html);
