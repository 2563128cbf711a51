/*
 * Formats the version page's line from a version number and a build number.
 */
#include "settings/VersionText.h"

#include <stdio.h>

#include <iterator>

namespace {
constexpr int kFirstReleasedBuild = 99;
}

std::wstring VersionText(int version, int build) {
    wchar_t text[64] = {};
    // Example: 503 splits into 5 and 3, which %02u formats as "5.03".
    const unsigned major = static_cast<unsigned>(version / 100);
    const unsigned minor = static_cast<unsigned>(version % 100);
    // Builds of 99 and above are releases. Lower builds get the β suffix.
    if (build >= kFirstReleasedBuild) {
        swprintf(text, std::size(text), L"Version %u.%02u", major, minor);
    } else {
        swprintf(text, std::size(text), L"Version %u.%02u\u03B2%u", major, minor,
                 static_cast<unsigned>(build));
    }
    return text;
}
