// The font list field of the settings record: zero-separated names in extended Shift_JIS,
// ended by an empty name, inside kFontListSize bytes.
#pragma once

#include <string>
#include <vector>

// The names of a field, up to its empty name or the field's end.
std::vector<std::string> FontListNames(const char* field);

// Writes names into the field in order, each with its zero, as long as the name, its zero and
// the final empty name all fit; the first name that does not fit ends the list. The field
// always ends with its double zero inside its size, also when the last name fills it exactly.
// Returns how many names were written.
int BuildFontList(const std::vector<std::string>& names, char* field);
