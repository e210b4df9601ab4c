/*
 * Parses the "key=value;" text used by the question and strings files. parseInto splits the text
 * into entries and each entry into key and value, with split trimming the pieces as it goes;
 * ensureSearchPath prepares the folder lookup before a file is read.
 */
#include "game/content/EntryFile.h"

#include <algorithm>

#include "engine/platform/FileUtils.h"

namespace yomineko::entryfile {

std::string trim(const std::string& text, const char* characters) {
    if (!characters) return text;
    auto first = text.find_first_not_of(characters);
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::list<std::string> split(const std::string& text, const std::string& separator) {
    std::list<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.push_back(trim(text, kTrimCharacters));
        return pieces;
    }
    // rest is where the remaining text starts; the next search goes on one character after
    // the separator found.
    size_t rest = 0;
    for (;;) {
        size_t at = text.find(separator, rest);
        if (at == std::string::npos) break;
        if (at != rest) pieces.push_back(trim(text.substr(rest, at - rest), kTrimCharacters));
        rest = at + 1;
    }
    // Text after the last separator counts as a piece too, so the final entry needs no closing
    // ";".
    if (rest < text.size()) pieces.push_back(trim(text.substr(rest), kTrimCharacters));
    return pieces;
}

void parseInto(const std::string& text, std::map<std::string, std::string>& table) {
    for (const std::string& entry : split(text, ";")) {
        std::list<std::string> parts = split(entry, "=");
        // "a=" gives one piece and is skipped, while a="" gives two and stores an empty value. In
        // "a=b=c" the value is "b".
        if (parts.size() < 2) continue;
        auto second = std::next(parts.begin());
        table.emplace(parts.front(), *second); // the first entry of a key wins
    }
}

void ensureSearchPath(const std::string& folder) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const auto& paths = files.getSearchPaths();
    if (std::find(paths.begin(), paths.end(), folder) == paths.end()) files.addSearchPath(folder);
}

} // namespace yomineko::entryfile
