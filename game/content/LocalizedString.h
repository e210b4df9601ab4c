#pragma once

#include <list>
#include <string>

namespace yomineko {

// Value of key in the device language's "Localizable.strings", or fallback. Loaded once;
// returned text lives until the process ends.
const char* LocalizedString(const char* key, const char* fallback);

std::list<std::string> split(std::string text, std::string delimiter);
std::string trim(const std::string& text, const char* characters);

// Empties the loaded table(s) so a test can load again; values returned earlier die with them.
void resetLocalizedStringTable();

} // namespace yomineko
