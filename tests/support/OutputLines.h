// The lines a child program printed: split at LF, a CR before it dropped, only those that begin
// with prefix kept (all with an empty prefix).
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> OutputLines(const std::string& output,
                                            const std::string& prefix = std::string()) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}
