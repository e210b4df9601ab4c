/*
 * Serves interface texts from a single table, filled on first use from the strings file in the
 * device language's folder. Later lookups use that table without asking for the language again,
 * until it is reset. The split and trim wrappers pass straight to the entry-file code.
 */
#include "game/content/LocalizedString.h"

#include <map>

#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "game/content/EntryFile.h"

namespace yomineko {

namespace {
constexpr const char* kStringsFile = "Localizable.strings";
constexpr const char* kJapaneseFolder = "ja.lproj";
constexpr const char* kChineseFolder = "zh-Hans.lproj";
constexpr const char* kOtherFolder = "en.lproj";

using Table = std::map<std::string, std::string>;

Table& table() {
    static Table strings;
    return strings;
}

const char* languageFolder() {
    switch (eng::Device::getCurrentLanguage()) {
    case eng::LanguageType::Japanese: return kJapaneseFolder;
    case eng::LanguageType::Chinese: eng::log("lang is chinese"); return kChineseFolder;
    default: return kOtherFolder;
    }
}
} // namespace

const char* LocalizedString(const char* key, const char* fallback) {
    Table& strings = table();
    if (strings.empty()) {
        // The folder has to be on the search path before the read, because the file name is the
        // same for each language and the folder decides which one is found.
        entryfile::ensureSearchPath(languageFolder());
        std::string text = eng::FileUtils::getInstance().getStringFromFile(kStringsFile);
        // The table stays empty after a failed read, so the next call tries again.
        if (text.empty()) return fallback;
        entryfile::parseInto(text, strings);
    }
    if (!key) return fallback;
    auto it = strings.find(key);
    return it == strings.end() ? fallback : it->second.c_str();
}

std::list<std::string> split(std::string text, std::string delimiter) { return entryfile::split(text, delimiter); }

std::string trim(const std::string& text, const char* characters) { return entryfile::trim(text, characters); }

void resetLocalizedStringTable() { table().clear(); }

} // namespace yomineko
