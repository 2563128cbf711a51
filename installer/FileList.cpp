// The setting file's file list: reading an entry, splitting its three fields and resolving its
// destination, and the check that a listed path stays inside the
// folder it is joined to.
#include <windows.h>

#include <string>
#include <vector>

#include "installer/Installer.h"
#include "text/ExtSjis.h"

namespace {

// Bytes of the character at p: an escape, a double-byte character or one byte.
size_t CharLength(const char* p) {
    if (IsTextEscape(p)) return kEscapeLength;
    if (IsSjisLeadByte(static_cast<unsigned char>(p[0])) && p[1] != 0) return 2;
    return 1;
}

// The fields of text between commas, double-byte characters and escapes stepped over whole.
std::vector<std::string> SplitFields(const char* text) {
    std::vector<std::string> fields(1);
    for (const char* p = text; *p;) {
        size_t n = CharLength(p);
        if (n == 1 && *p == ',') {
            fields.emplace_back();
        } else {
            fields.back().append(p, n);
        }
        p += n;
    }
    return fields;
}

}  // namespace

std::string ReadEntry(int n) {
    char key[16];
    wsprintfA(key, "%d", n);
    char value[kValueSize];
    ReadSetting(key, value, sizeof value);
    return value;
}

ListEntry ParseEntry(const char* text) {
    const InstallerState& s = Installer();
    ListEntry e;
    std::vector<std::string> fields = SplitFields(text);
    e.source = fields[0];
    if (fields.size() > 1) e.destinationArg = fields[1];
    if (fields.size() > 2 && !fields[2].empty())
        e.tolerant = fields[2][0] == 'i' || fields[2][0] == 'I';
    e.deletion = e.source.empty();

    const std::string& d = e.destinationArg;
    if (d.empty()) {
        e.base = ListEntry::kHost32;
        e.relative = !e.source.empty() && e.source[0] == '?' ? e.source.substr(1) : e.source;
    } else if (d.size() >= 2 && d[1] == '!' && CharLength(d.c_str()) == 1) {
        e.relative = d.substr(2);
        if (d[0] == '6') {
            e.base = ListEntry::kHost64;
        } else if (d[0] == 'W' || d[0] == 'w') {
            e.base = ListEntry::kWindows;
        } else {
            e.base = ListEntry::kSystem;
        }
    } else {
        e.base = ListEntry::kHost32;
        e.relative = d;
    }
    e.flavour = e.base == ListEntry::kHost64 ? kFlavour64 : kFlavour32;
    switch (e.base) {
    case ListEntry::kHost32: e.baseFolder = s.hostFolder[kFlavour32]; break;
    case ListEntry::kHost64: e.baseFolder = s.hostFolder[kFlavour64]; break;
    case ListEntry::kWindows: e.baseFolder = WindowsFolder(); break;
    case ListEntry::kSystem: e.baseFolder = SystemFolder(); break;
    }
    e.destination = e.baseFolder + e.relative;
    return e;
}

bool StaysInside(const std::string& relative) {
    if (relative.empty()) return false;
    if (relative[0] == '\\' || relative[0] == '/') return false;  // root of a drive, or UNC
    std::string segment;
    auto segmentLeaves = [](const std::string& seg) {
        // "..", and anything of dots and spaces only that Windows would trim to ".." or ".".
        if (seg.empty()) return false;
        bool dotsOnly = true;
        for (char c : seg) dotsOnly = dotsOnly && (c == '.' || c == ' ');
        return dotsOnly && seg.find('.') != std::string::npos;
    };
    for (const char* p = relative.c_str(); *p;) {
        size_t n = CharLength(p);
        if (n == 1) {
            if (*p == ':') return false;  // a drive, or a stream name
            if (*p == '\\' || *p == '/') {
                if (segmentLeaves(segment)) return false;
                segment.clear();
                p += n;
                continue;
            }
        }
        segment.append(p, n);
        p += n;
    }
    // A name ending the path must name something below the folder, not the folder itself.
    return !segmentLeaves(segment);
}
