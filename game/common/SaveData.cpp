#include "game/common/SaveData.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>

#include "engine/base/StringFormat.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/UserStore.h"
#include "game/common/Curriculum.h"
#include "game/common/KeyRanges.h"
#include "game/common/RecordKeys.h"
#include "game/common/SaveKeys.h"

namespace yomineko {

namespace {
eng::UserStore& store() { return eng::UserStore::getInstance(); }

// Every integer the game reads from the store, within its key's range.
int32_t readInt(const std::string& key) { return keys::soundValue(key, store().getIntegerForKey(key)); }

// The writes of one grade reset: 0 into every record key, in their fixed order, with one
// statement; then its remembered misses removed with another (only questions ever missed
// have them, and they go however many there are).
void writeGradeReset(int g) {
    store().setIntegerForKeys(keys::gradeRecordKeys(g), 0);
    store().removeKeysWithPrefix(eng::format(keys::kReviewGradePrefixFormat, g));
}

// A key's format shape as a number: each run of digits (with a leading minus) counts as one
// placeholder, so keys of one format share it ("review1_2_3_box" and "review1_4_10_box").
uint64_t shapeOf(std::string_view key) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (size_t i = 0; i < key.size();) {
        const bool minus = key[i] == '-' && i + 1 < key.size() && std::isdigit(static_cast<unsigned char>(key[i + 1]));
        if (minus || std::isdigit(static_cast<unsigned char>(key[i]))) {
            i += minus ? 2 : 1;
            while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i]))) ++i;
            mix(0);
        } else {
            mix(static_cast<unsigned char>(key[i++]));
        }
    }
    return h;
}
} // namespace

void SaveData::saveInt(const char* key, int32_t value) {
    if (key) store().setIntegerForKey(key, value);
}
void SaveData::saveFloat(const char* key, float value) {
    if (key) store().setFloatForKey(key, value);
}
void SaveData::saveString(const char* key, const std::string& value) {
    if (key) store().setStringForKey(key, value);
}
void SaveData::saveBool(const char* key, bool value) {
    if (key) store().setBoolForKey(key, value);
}
int32_t SaveData::loadInt(const char* key) { return key ? readInt(key) : 0; }
float SaveData::loadFloat(const char* key) { return key ? store().getFloatForKey(key) : 0.f; }
std::string SaveData::loadString(const char* key) { return key ? store().getStringForKey(key) : std::string(); }
bool SaveData::loadBool(const char* key) { return key ? store().getBoolForKey(key) : false; }

void SaveData::saveIntf(int32_t value, const char* keyFormat, ...) {
    va_list args;
    va_start(args, keyFormat);
    std::string key = eng::formatV(keyFormat, args);
    va_end(args);
    store().setIntegerForKey(key, value);
}

int32_t SaveData::loadIntf(const char* keyFormat, ...) {
    va_list args;
    va_start(args, keyFormat);
    std::string key = eng::formatV(keyFormat, args);
    va_end(args);
    return readInt(key);
}

void SaveData::forEachIntWithPrefix(const std::string& prefix,
                                    const std::function<void(std::string_view key, int32_t value)>& fn) {
    // The range of each format, looked up once a query (a grade's cards are four formats).
    const int today = eng::Calendar::today();
    std::vector<std::pair<uint64_t, const keys::KeyRange*>> ranges;
    store().forEachIntegerWithPrefix(prefix, [&](std::string_view key, int32_t value) {
        const uint64_t shape = shapeOf(key);
        auto at = std::find_if(ranges.begin(), ranges.end(), [shape](const auto& r) { return r.first == shape; });
        if (at == ranges.end()) {
            ranges.emplace_back(shape, keys::rangeOf(std::string(key)));
            at = ranges.end() - 1;
        }
        if (at->second && !keys::isSound(*at->second, value, today)) value = keys::soundValue(std::string(key), value);
        fn(key, value);
    });
}

std::vector<std::pair<std::string, int32_t>> SaveData::loadIntsWithPrefix(const std::string& prefix) {
    std::vector<std::pair<std::string, int32_t>> rows;
    forEachIntWithPrefix(prefix, [&rows](std::string_view key, int32_t value) { rows.emplace_back(key, value); });
    return rows;
}

void SaveData::countAnswerToday(int today) {
    const std::string key = eng::format(keys::kAnsweredOnDayFormat, today);
    store().setIntegerForKey(key, std::min(readInt(key) + 1, keys::kMostCount));
}

void SaveData::resetGrade(int grade) {
    eng::UserStore::Transaction t(store());
    writeGradeReset(grade);
    t.commit();
}

struct SaveData::Batch::Scope {
    eng::UserStore::Transaction transaction{store()};
};
SaveData::Batch::Batch() : scope_(std::make_unique<Scope>()) {}
SaveData::Batch::~Batch() = default;
void SaveData::Batch::commit() { scope_->transaction.commit(); }

void SaveData::resetAllGrades() {
    eng::UserStore::Transaction t(store());
    for (int g = curriculum::kFirstGrade; g <= curriculum::kLastGrade; ++g) writeGradeReset(g);
    // The answers counted per day are records of every grade: they go with the rest.
    store().removeKeysWithPrefix(keys::kAnsweredOnDayPrefix);
    t.commit();
}

} // namespace yomineko
