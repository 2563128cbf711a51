#include "settings/FontListField.h"

#include <string.h>

#include "process/Settings.h"

std::vector<std::string> FontListNames(const char* field) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < kFontListSize && field[pos] != 0) {
        const size_t length = strnlen(field + pos, kFontListSize - pos);
        names.emplace_back(field + pos, length);
        pos += length + 1;
    }
    return names;
}

int BuildFontList(const std::vector<std::string>& names, char* field) {
    memset(field, 0, kFontListSize);
    size_t pos = 0;
    int written = 0;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // The name, its zero and the zero of the final empty name.
        if (pos + name.size() + 2 > kFontListSize) break;
        memcpy(field + pos, name.data(), name.size());
        pos += name.size() + 1;
        ++written;
    }
    return written;
}
