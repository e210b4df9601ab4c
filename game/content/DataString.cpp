/*
 * Looks up question texts by level and key, filling one table per level from its file on first
 * use. The splitting and trimming wrappers hand their work to the entry-file code, which also
 * parses the tables.
 */
#include "game/content/DataString.h"

#include <array>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/platform/FileUtils.h"
#include "game/content/EntryFile.h"

namespace yomineko {

namespace {
constexpr int kFirstLevel = 1, kLastLevel = 10;
constexpr const char* kDataFolder = "data";
constexpr const char* kFileFormat = "question%d.txt";

using Table = std::map<std::string, std::string>;

std::array<Table, kLastLevel>& tables() {
    static std::array<Table, kLastLevel> levels;
    return levels;
}
} // namespace

const char* DataString(const char* key, int level, const char* fallback) {
    eng::log("level open%d", level);
    if (level < kFirstLevel || level > kLastLevel) return fallback;
    Table& table = tables()[level - kFirstLevel];
    // An empty table counts as not loaded, so a level whose file gave no entries is read again on
    // the next call.
    if (table.empty()) {
        entryfile::ensureSearchPath(kDataFolder);
        eng::log("level is %d", level);
        std::string text = eng::FileUtils::getInstance().getStringFromFile(eng::format(kFileFormat, level));
        if (text.empty()) return fallback;
        entryfile::parseInto(text, table);
    }
    if (!key) return fallback;
    auto it = table.find(key);
    // The pointer refers to text inside the map and stays valid until the table is cleared.
    return it == table.end() ? fallback : it->second.c_str();
}

std::list<std::string> splitData(std::string text, std::string separator) { return entryfile::split(text, separator); }

std::string trimData(const std::string& text, const char* characters) { return entryfile::trim(text, characters); }

void resetDataStringTables() {
    for (Table& t : tables()) t.clear();
}

} // namespace yomineko
