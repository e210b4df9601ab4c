#pragma once

#include <string>

namespace yomineko {

// The longest name a child may have, in characters.
inline constexpr size_t kChildNameMaxChars = 10;

// typed appended to name, keeping only whole valid UTF-8 characters that are not control
// characters, up to kChildNameMaxChars characters in all.
std::string appendToName(const std::string& name, const std::string& typed);
// name without its last character.
std::string eraseLastChar(const std::string& name);
// name cut to what appendToName would keep (names read back from the store).
std::string cleanName(const std::string& name);

} // namespace yomineko
