#include "game/review/ReviewRecords.h"

#include "game/common/Curriculum.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"

namespace yomineko {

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
    batch.commit();
}

void ReviewRecords::recordMiss(int g, int d, int q, int day) {
    saveCard(g, d, q, review::afterMiss(loadCard(g, d, q), day));
}

bool ReviewRecords::recordClear(int g, int d, int q, bool inReview, int day) {
    SaveData::Batch batch;
    SaveData::saveIntf(1, keys::kQuestionClearFormat, g, d, q);
    bool learned = false;
    if (inReview) {
        // Only the word's box moves: a review earns no stamp and no points, so the drill's
        // level (the points on the drill menu's plate) stays as its last drill left it.
        const review::Card card = loadCard(g, d, q);
        const review::Card next = review::afterReviewClear(card, day);
        if (!(next == card)) saveCard(g, d, q, next);
        learned = card.box < review::kLearnedBox && next.box >= review::kLearnedBox;
    }
    batch.commit();
    return learned;
}

std::vector<review::DueWord> ReviewRecords::dueWords(int grade, int day, int limit) {
    return review::dueWords([grade](int d, int q) { return loadCard(grade, d, q); }, curriculum::drillsOf(grade), day, limit);
}

bool ReviewRecords::gentleMode() { return SaveData::loadInt(keys::kGentleMode) == 1; }

void ReviewRecords::setGentleMode(bool on) { SaveData::saveInt(keys::kGentleMode, on ? 1 : 0); }

} // namespace yomineko
