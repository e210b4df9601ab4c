#include "game/review/ReviewRecords.h"

#include "game/app/SaveData.h"
#include "game/app/SaveKeys.h"
#include "game/menu/MenuScene.h"

namespace yomineko {

namespace {
constexpr int kQuestionsPerDrill = 10;

int drillsOf(int grade) { return grade >= 1 && grade <= 6 ? questionNum[grade - 1] : 0; }

int clearedIn(int grade, int drill) {
    int cleared = 0;
    for (int q = 1; q <= kQuestionsPerDrill; ++q)
        if (SaveData::loadIntf(keys::kQuestionClearFormat, grade, drill, q) == 1) ++cleared;
    return cleared;
}
} // namespace

review::Card ReviewRecords::loadCard(int g, int d, int q) {
    review::Card c;
    c.box = SaveData::loadIntf(keys::kReviewBoxFormat, g, d, q);
    if (c.box == 0) return c;   // never missed: the other keys are absent too
    c.misses = SaveData::loadIntf(keys::kReviewMissesFormat, g, d, q);
    c.lastMissDay = SaveData::loadIntf(keys::kReviewLastMissFormat, g, d, q);
    c.boxDay = SaveData::loadIntf(keys::kReviewBoxDayFormat, g, d, q);
    return c;
}

void ReviewRecords::saveCard(int g, int d, int q, const review::Card& c) {
    SaveData::Batch batch;
    SaveData::saveIntf(c.misses, keys::kReviewMissesFormat, g, d, q);
    SaveData::saveIntf(c.lastMissDay, keys::kReviewLastMissFormat, g, d, q);
    SaveData::saveIntf(c.box, keys::kReviewBoxFormat, g, d, q);
    SaveData::saveIntf(c.boxDay, keys::kReviewBoxDayFormat, g, d, q);
}

void ReviewRecords::recordMiss(int g, int d, int q, int day) {
    saveCard(g, d, q, review::afterMiss(loadCard(g, d, q), day));
}

void ReviewRecords::recordClear(int g, int d, int q, bool inReview, int day) {
    SaveData::Batch batch;
    const bool wasCleared = SaveData::loadIntf(keys::kQuestionClearFormat, g, d, q) == 1;
    SaveData::saveIntf(1, keys::kQuestionClearFormat, g, d, q);
    if (!inReview) return;
    const review::Card card = loadCard(g, d, q);
    const review::Card next = review::afterReviewClear(card, day);
    if (!(next == card)) saveCard(g, d, q, next);
    if (wasCleared) return;
    const int level = SaveData::loadIntf(keys::kDrillLevelFormat, g, d);
    const int raised = review::levelAfterReviewClear(level, clearedIn(g, d));
    if (raised != level) SaveData::saveIntf(raised, keys::kDrillLevelFormat, g, d);
}

std::vector<review::DueWord> ReviewRecords::dueWords(int grade, int day, int limit) {
    return review::dueWords([grade](int d, int q) { return loadCard(grade, d, q); }, drillsOf(grade), day, limit);
}

bool ReviewRecords::gentleMode() { return SaveData::loadInt(keys::kGentleMode) == 1; }

void ReviewRecords::setGentleMode(bool on) { SaveData::saveInt(keys::kGentleMode, on ? 1 : 0); }

} // namespace yomineko
