#pragma once

#include <list>
#include <map>
#include <string>

namespace yomineko::entryfile {

// The entry syntax shared by the question files and the strings files: entries separated
// by ";", key and value by "=", each piece trimmed of the seven characters below.
inline constexpr const char* kTrimCharacters = " \t\v\r\n\"'";

// The text without leading and trailing characters of the set ("" when nothing else is left).
std::string trim(const std::string& text, const char* characters);
// Pieces between separators, each trimmed; empty pieces before trimming are skipped.
std::list<std::string> split(const std::string& text, const std::string& separator);
// Adds every "key=value" entry of text to table; keys already present keep their value.
void parseInto(const std::string& text, std::map<std::string, std::string>& table);

// Appends folder to the search paths unless it is already among them, so that repeated
// failed loads do not make the path list grow.
void ensureSearchPath(const std::string& folder);

} // namespace yomineko::entryfile
