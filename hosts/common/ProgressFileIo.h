#pragma once

#include <string>

namespace yomineko::host {

// Reads a progress file a player hands the game: at most one byte more than a progress
// file may have (ProgressFile::kMaxBytes), so a huge file is refused without being read
// whole. False with why when it cannot be read.
bool readProgressFile(const std::string& path, std::string& bytes, std::string& why);
// Writes bytes to path whole (a temporary beside it, then renamed), creating its folder.
bool writeProgressFile(const std::string& path, const std::string& bytes, std::string& why);

} // namespace yomineko::host
