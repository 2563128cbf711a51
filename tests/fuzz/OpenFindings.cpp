// Findings of the campaign that were reported and wait for their mend. Each names its target and
// the invariant it breaks (the failure text up to its first ":"); a row goes when its mend lands.
#include <stdlib.h>
#include <string.h>

#include "Campaign.h"

namespace {

struct OpenFinding {
    const char* target;
    const char* invariant;
};

const OpenFinding kOpenFindings[] = {
    // A marked link that ends inside an ISO-2022-JP run leaves the run open in its href on the
    // iso-2022-jp row: the browser reads the converter's '">' as two-byte characters.
    {"TextToHtml", "no markup in attributes"},
    {"TextToHtml", "quoted attributes"},
    // "ESC $ >" opens a run for the converter (any byte above 0x1F) but not for a browser, which
    // accepts only ESC $ @ and ESC $ B and reads the bytes behind as ASCII: ">" reaches the page.
    {"TextToHtml", "escaped text"},
    // Save direction cuts "a\&#92" to "&#92", which a browser reads as "\".
    {"LocalizeImageLinks", "nothing outside the folder"},
    // A dropped file named "CON" (or another device name) opens the device, not a file.
    {"DroppedFileLeafName", "nothing outside the folder"},
    // A body that is only "<!DOCTYPE" (no ">") gets its head in front of it.
    {"InjectStyleSheet", "DOCTYPE stays first"},
    // "<body" and a lone lead byte at the end: the ">" written behind it becomes a trail byte.
    {"MakeBodyEditable", "idempotent"},
};

}  // namespace

bool IsOpenFinding(const Finding& finding) {
    const std::string invariant = finding.failure.substr(0, finding.failure.find(':'));
    for (const OpenFinding& open : kOpenFindings) {
        if (finding.target == open.target && invariant == open.invariant) return true;
    }
    return false;
}

bool StrictAboutOpenFindings() {
    const char* strict = getenv("PMH_FUZZ_STRICT");
    return strict && strcmp(strict, "1") == 0;
}
