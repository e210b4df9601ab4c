#pragma once

#include <string>

namespace yomineko {

// The strings table's "language" value ("ja", "en", ...), or "" when the table has none.
// Each call reads the table once (LocalizedString).
std::string languageValue();

// The language value for names built from it (pictures such as "util/btn_yes_<language>.png"):
// without one, "en" and one log line "<who>: no language value, using en"; one that holds a
// "/" or "..", "en" and the line "<who>: language value <value> is not a plain name, using en".
std::string languageForPictures(const char* who);
// The same without a word, for listing pictures ahead of time: "" when there is no language
// value, "en" for one that is not a plain name. Every name built from the language value
// comes from one of the two.
std::string languageForPicturesQuietly();

// True when a language value is Japanese: it contains "ja".
bool isJapanese(const std::string& language);
// True when a language value is Chinese: it starts with "zh".
bool isChinese(const std::string& language);

} // namespace yomineko
