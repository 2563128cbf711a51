// The version line of the version page.
#pragma once

#include <string>

// "Version 5.03" for version number 503 of a released build (build number above 98), else the
// test form "Version 5.04β12" with the build number.
std::wstring VersionText(int version, int build);
