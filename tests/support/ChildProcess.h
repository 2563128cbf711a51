// Runs another Windows program of the build and collects what it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "testhost/HostFiles.h"

struct ChildResult {
    int exitCode = -1;
    std::string output;  // standard output as bytes
    // "name value" lines of the output, by name (value is the rest of the line).
    std::map<std::string, std::string> Values() const;
};

// Runs `program` (a path) with arguments, waits up to timeoutMs, and returns its output.
ChildResult RunChild(const std::wstring& program, const std::vector<std::wstring>& args,
                     unsigned timeoutMs = 60000);
