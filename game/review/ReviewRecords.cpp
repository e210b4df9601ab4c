#include "game/review/ReviewRecords.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/base/StringFormat.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/UserStore.h"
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

std::vector<review::Card> ReviewRecords::loadCards(int g) {
    // The part of a remembered-miss key format after its question: "box" of "review%d_%d_%d_box".
    auto fieldOf = [](const char* format) { return std::string_view(std::strrchr(format, '_') + 1); };
    const int drills = curriculum::drillsOf(g);
    std::vector<review::Card> cards(static_cast<size_t>(drills * curriculum::kQuestionsPerDrill));
    const std::string prefix = eng::format(keys::kReviewGradePrefixFormat, g);
    const std::string_view box = fieldOf(keys::kReviewBoxFormat), boxDay = fieldOf(keys::kReviewBoxDayFormat);
    const std::string_view misses = fieldOf(keys::kReviewMissesFormat), lastMiss = fieldOf(keys::kReviewLastMissFormat);
    SaveData::forEachIntWithPrefix(prefix, [&](std::string_view key, int32_t value) {
        // "<drill>_<question>_<field>" after the grade's prefix.
        const char* at = key.data() + prefix.size();
        const char* end = key.data() + key.size();
        int d = 0, q = 0;
        auto [afterDrill, e1] = std::from_chars(at, end, d);
        if (e1 != std::errc() || afterDrill == end || *afterDrill != '_') return;
        auto [afterQuestion, e2] = std::from_chars(afterDrill + 1, end, q);
        if (e2 != std::errc() || afterQuestion == end || *afterQuestion != '_') return;
        if (d < 1 || d > drills || q < 1 || q > curriculum::kQuestionsPerDrill) return;
        review::Card& c = cards[static_cast<size_t>((d - 1) * curriculum::kQuestionsPerDrill + (q - 1))];
        const std::string_view field(afterQuestion + 1, static_cast<size_t>(end - afterQuestion - 1));
        if (field == box) c.box = value;
        else if (field == boxDay) c.boxDay = value;
        else if (field == misses) c.misses = value;
        else if (field == lastMiss) c.lastMissDay = value;
    });
    // Never missed: the other keys do not count either (as loadCard reads them).
    for (review::Card& c : cards)
        if (c.box == 0) c = review::Card{};
    return cards;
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
    const std::vector<review::Card> cards = loadCards(grade);
    return review::dueWords(
        [&cards](int d, int q) { return cards[static_cast<size_t>((d - 1) * curriculum::kQuestionsPerDrill + (q - 1))]; },
        curriculum::drillsOf(grade), day, limit);
}

int ReviewRecords::dueCount(int grade, int day) {
    // Per grade: the due day of every card in a box, sorted, as read at a change count of the
    // store on a calendar day (the day bounds what a stored day may be).
    struct Known {
        uint64_t changes = 0;
        int today = 0;
        bool read = false;
        std::vector<int> dueDays;
    };
    static std::map<int, Known> known;
    if (!curriculum::isGrade(grade)) return 0;
    const eng::UserStore& store = eng::UserStore::getInstance();
    const int today = eng::Calendar::today();
    Known& k = known[grade];
    if (!k.read || k.changes != store.getChangeCount() || k.today != today) {
        k.dueDays.clear();
        for (const review::Card& c : loadCards(grade))
            if (review::dueDay(c) >= 0) k.dueDays.push_back(review::dueDay(c));
        std::sort(k.dueDays.begin(), k.dueDays.end());
        k.changes = store.getChangeCount();
        k.today = today;
        k.read = true;
    }
    return static_cast<int>(std::upper_bound(k.dueDays.begin(), k.dueDays.end(), day) - k.dueDays.begin());
}

bool ReviewRecords::gentleMode() { return SaveData::loadInt(keys::kGentleMode) == 1; }

void ReviewRecords::setGentleMode(bool on) { SaveData::saveInt(keys::kGentleMode, on ? 1 : 0); }

} // namespace yomineko
