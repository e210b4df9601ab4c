/*
 * Reads and writes the game's values in the shared UserStore, either under a ready key or under
 * one built from a format and its numbers. Single saves go straight to the store, while a grade
 * reset gathers its many writes in one transaction. A Batch lets a caller do the same for its own
 * saves, by keeping the object alive around them.
 */
#include "game/app/SaveData.h"

#include <cstdarg>

#include "engine/base/StringFormat.h"
#include "engine/platform/UserStore.h"
#include "game/app/SaveKeys.h"

namespace yomineko {

namespace {
eng::UserStore& store() { return eng::UserStore::getInstance(); }

constexpr int kDrillsPerGrade = 30;
constexpr int kQuestionsPerDrill = 10;

// The writes of one grade reset, in their fixed order.
void writeGradeReset(int g) {
    // A reset makes 334 fixed writes: four for the grade, then for each of 30 drills its level and
    // ten question flags (4 + 30 x 11).
    eng::UserStore& s = store();
    s.setIntegerForKey(eng::format(keys::kOldTotalFormat, g), 0);
    s.setIntegerForKey(eng::format(keys::kOldTotalScoreFormat, g), 0);
    s.setIntegerForKey(eng::format(keys::kCatStatusFormat, g), 0);
    s.setIntegerForKey(eng::format(keys::kGradeClearFormat, g), 0);
    for (int d = 1; d <= kDrillsPerGrade; ++d) {
        s.setIntegerForKey(eng::format(keys::kDrillLevelFormat, g, d), 0);
        for (int q = 1; q <= kQuestionsPerDrill; ++q) s.setIntegerForKey(eng::format(keys::kQuestionClearFormat, g, d, q), 0);
    }
    // Only questions ever missed hold review keys; the others stay absent.
    const char* reviewFormats[] = {keys::kReviewMissesFormat, keys::kReviewLastMissFormat, keys::kReviewBoxFormat,
                                   keys::kReviewBoxDayFormat};
    // A question's four review keys are cleared together once one of them is non-zero. Where all
    // four read 0 nothing is written, so the reset does not create keys for questions that were
    // never missed.
    for (int d = 1; d <= kDrillsPerGrade; ++d) {
        for (int q = 1; q <= kQuestionsPerDrill; ++q) {
            bool any = false;
            for (const char* f : reviewFormats) any = any || s.getIntegerForKey(eng::format(f, g, d, q)) != 0;
            if (!any) continue;
            for (const char* f : reviewFormats) s.setIntegerForKey(eng::format(f, g, d, q), 0);
        }
    }
}
} // namespace

// A null key is ignored here and in the three saves below; the matching loads answer it with 0,
// false or an empty string.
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
int32_t SaveData::loadInt(const char* key) { return key ? store().getIntegerForKey(key) : 0; }
float SaveData::loadFloat(const char* key) { return key ? store().getFloatForKey(key) : 0.f; }
std::string SaveData::loadString(const char* key) { return key ? store().getStringForKey(key) : std::string(); }
bool SaveData::loadBool(const char* key) { return key ? store().getBoolForKey(key) : false; }

// The arguments after keyFormat must match its placeholders in number, order and type, since they
// are read as varargs.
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
    return store().getIntegerForKey(key);
}

void SaveData::countAnswerToday(int today) {
    const std::string key = eng::format(keys::kAnsweredOnDayFormat, today);
    store().setIntegerForKey(key, store().getIntegerForKey(key) + 1);
}

// The grade goes into the keys unchecked, so callers pass 1 to 6.
void SaveData::resetGrade(int grade) {
    eng::UserStore::Transaction t(store());
    writeGradeReset(grade);
    t.commit();
}

// Holds the open transaction: it starts when the Batch is constructed and is committed by the
// Batch's destructor, just before the scope itself is freed.
struct SaveData::Batch::Scope {
    eng::UserStore::Transaction transaction{store()};
};
SaveData::Batch::Batch() : scope_(std::make_unique<Scope>()) {}
SaveData::Batch::~Batch() { scope_->transaction.commit(); }

// One transaction spans all six grades, rather than one for each as calling resetGrade in a loop
// would give.
void SaveData::resetAllGrades() {
    eng::UserStore::Transaction t(store());
    for (int g = 1; g <= 6; ++g) writeGradeReset(g);
    t.commit();
}

} // namespace yomineko
