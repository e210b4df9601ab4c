/*
 * Judges learning progress and prepares its display: a review card's recent miss, the state of a
 * word, the state of a kanji from its words' states, then text keys, chart days and a tile grid.
 * The functions keep nothing between calls.
 */
#include "game/progress/ProgressRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/StringFormat.h"
#include "engine/platform/Calendar.h"
#include "game/review/ReviewBook.h"

namespace yomineko {

bool missedRecently(const review::Card& card, int today) {
    if (card.box < review::kFirstBox || card.box >= review::kLearnedBox) return false;
    // Widened before subtracting so that int cannot overflow. A miss exactly kRecentMissDays ago
    // no longer counts.
    return int64_t{today} - card.lastMissDay < kRecentMissDays;
}

// The order of the tests decides: a recent miss outranks even a learned box, and an uncleared word
// with a drill level counts as missed.
Mastery wordMastery(const WordEvidence& w) {
    if (w.missedRecently) return Mastery::Missed;
    if (w.reviewBox >= review::kLearnedBox) return Mastery::Learned;
    if (w.cleared) return (w.reviewBox == 0 && w.drillLevel == 3) ? Mastery::Learned : Mastery::ReadRight;
    if (w.drillLevel > 0) return Mastery::Missed;
    if (w.drillStarted || w.reviewBox > 0) return Mastery::Met;
    return Mastery::NotMet;
}

// One missed word marks the whole kanji, while Learned needs every word; Learned with Met gives
// ReadRight. The empty test comes first because all_of is true for an empty list.
Mastery kanjiMastery(const std::vector<Mastery>& words) {
    auto any = [&](Mastery m) { return std::find(words.begin(), words.end(), m) != words.end(); };
    if (words.empty()) return Mastery::NotMet;
    if (any(Mastery::Missed)) return Mastery::Missed;
    if (std::all_of(words.begin(), words.end(), [](Mastery m) { return m == Mastery::Learned; })) return Mastery::Learned;
    if (any(Mastery::ReadRight) || any(Mastery::Learned)) return Mastery::ReadRight;
    if (any(Mastery::Met)) return Mastery::Met;
    return Mastery::NotMet;
}

const char* masteryKey(Mastery m) {
    switch (m) {
    case Mastery::NotMet: return "progressNotMet";
    case Mastery::Met: return "progressMet";
    case Mastery::ReadRight: return "progressReadRight";
    case Mastery::Missed: return "progressMissed";
    case Mastery::Learned: return "progressLearned";
    }
    return "progressNotMet";
}

std::vector<ChartDay> chartDays(int today, int n) {
    std::vector<ChartDay> days;
    for (int i = n - 1; i >= 0; --i) {
        ChartDay c;
        c.day = today - i;
        const std::string date = eng::Calendar::dateText(c.day);   // "YYYY-MM-DD"
        const int m = std::stoi(date.substr(5, 2)), d = std::stoi(date.substr(8, 2));
        // The month shows on the first label and on each 1st: three days ending 2 March 2023 read
        // 2/28, 3/1, 2.
        c.label = (days.empty() || d == 1) ? eng::format("%d/%d", m, d) : eng::format("%d", d);
        days.push_back(std::move(c));
    }
    return days;
}

// Tries every column count for the largest square tile; on a tie the fewer columns stay. Five
// tiles in 300 x 200 give 66.7 at two columns, 100 at three and 75 at four, so three.
int gridColumns(int count, float width, float height) {
    if (count <= 0 || width <= 0 || height <= 0) return 1;
    int best = 1;
    float bestTile = 0;
    for (int cols = 1; cols <= count; ++cols) {
        const int rows = (count + cols - 1) / cols;
        const float tile = std::min(width / cols, height / rows);
        if (tile > bestTile) {
            bestTile = tile;
            best = cols;
        }
    }
    return best;
}

} // namespace yomineko
