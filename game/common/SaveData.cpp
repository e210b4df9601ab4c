#include "game/common/SaveData.h"

#include <algorithm>
#include <cstdarg>

#include "engine/base/StringFormat.h"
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

// The writes of one grade reset, in their fixed order.
void writeGradeReset(int g) {
    eng::UserStore& s = store();
    for (const std::string& key : keys::gradeRecordKeys(g)) s.setIntegerForKey(key, 0);
    // Only questions ever missed hold review keys; the others stay absent.
    for (int d = 1; d <= curriculum::kDrillsPerGrade; ++d) {
        for (int q = 1; q <= curriculum::kQuestionsPerDrill; ++q) {
            bool any = false;
            for (const char* f : keys::kReviewFormats) any = any || readInt(eng::format(f, g, d, q)) != 0;
            if (!any) continue;
            for (const char* f : keys::kReviewFormats) s.setIntegerForKey(eng::format(f, g, d, q), 0);
        }
    }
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
    for (const auto& [key, value] : store().all()) {
        const keys::KeyRange* range = keys::rangeOf(key);
        if (range && range->format == keys::kAnsweredOnDayFormat && value != eng::UserStore::Value(int32_t{0}))
            store().setIntegerForKey(key, 0);
    }
    t.commit();
}

} // namespace yomineko
