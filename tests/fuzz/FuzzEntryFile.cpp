// Question and strings files from outside: any bytes must parse into a table whose keys and
// values are trimmed and free of separators, without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "game/content/EntryFile.h"

namespace {

// A piece may be empty (blank between two separators) but never keeps an edge character.
bool isTrimmed(const std::string& s) {
    if (s.empty()) return true;
    const std::string set = yomineko::entryfile::kTrimCharacters;
    return set.find(s.front()) == std::string::npos && set.find(s.back()) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> table;
    yomineko::entryfile::parseInto(text, table);
    for (const auto& [key, value] : table) {
        if (!isTrimmed(key) || !isTrimmed(value)) std::abort();
        if (key.find_first_of(";=") != std::string::npos || value.find_first_of(";=") != std::string::npos)
            std::abort();
    }
    // Splitting must never hand back a piece that still holds its separator.
    for (const std::string& piece : yomineko::entryfile::split(text, ";"))
        if (piece.find(';') != std::string::npos) std::abort();
    return 0;
}
