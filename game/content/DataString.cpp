/*
 * Looks up question texts by level, reading a level's file into that level's own map when it is
 * first needed. The maps, the generation count and the set of files already complained about are
 * shared by all callers and last between calls; resetDataStringTables() empties the maps and the
 * set.
 */
#include "game/content/DataString.h"

#include <array>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/base/Utf8.h"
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

unsigned& generation() {
    static unsigned g = 0;
    return g;
}

// Files already said to be no UTF-8, said once each until the tables are read again.
std::set<std::string>& saidNotUtf8() {
    static auto* said = new std::set<std::string>();
    return *said;
}
} // namespace

const char* DataString(const char* key, int level, const char* fallback) {
    eng::log("level open%d", level);
    // Checked before indexing: level 10 uses table 9, while 0 or 11 would fall outside the array.
    if (level < kFirstLevel || level > kLastLevel) return fallback;
    Table& table = tables()[level - kFirstLevel];
    // An empty table means "not read yet", so a level whose file gave nothing is tried again on
    // the next call.
    if (table.empty()) {
        entryfile::ensureSearchPath(kDataFolder);
        eng::log("level is %d", level);
        const std::string name = eng::format(kFileFormat, level);
        std::string text = eng::FileUtils::getInstance().getStringFromFile(name);
        if (text.empty()) return fallback;
        // Counted only once there is text, so failed loads leave the generation as it was.
        ++generation();
        entryfile::parseInto(text, table);
        // Text that is not UTF-8 would show as nothing or as garbage: its entries are left out.
        const size_t bad = eng::firstInvalidUtf8(text);
        if (bad != std::string::npos) {
            size_t dropped = 0;
            for (auto it = table.begin(); it != table.end();) {
                if (eng::isUtf8(it->first) && eng::isUtf8(it->second)) {
                    ++it;
                } else {
                    // erase() hands back the next entry; stepping on from the erased one would be
                    // invalid.
                    it = table.erase(it);
                    ++dropped;
                }
            }
            if (saidNotUtf8().insert(name).second)
                eng::log("%s is not UTF-8 (byte %zu is not); its %zu entries with such bytes are left out",
                         eng::FileUtils::getInstance().fullPathForFilename(name).c_str(), bad, dropped);
        }
    }
    // Tested after the load, so a call without a key still reads the level.
    if (!key) return fallback;
    auto it = table.find(key);
    return it == table.end() ? fallback : it->second.c_str();
}

std::list<std::string> splitData(std::string text, std::string separator) { return entryfile::split(text, separator); }

std::string trimData(const std::string& text, const char* characters) { return entryfile::trim(text, characters); }

void resetDataStringTables() {
    for (Table& t : tables()) t.clear();
    saidNotUtf8().clear();
    ++generation();
}

unsigned dataStringGeneration() { return generation(); }

} // namespace yomineko
