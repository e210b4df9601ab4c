#pragma once

#include <string>
#include <vector>

namespace yomineko {

namespace review {
struct Card;
}

// What the store says about one question (one word) of a grade.
struct WordEvidence {
    bool cleared = false;        // "question%d_%d_%d_is_clear" is 1
    int drillLevel = 0;          // the drill's stamp 0-3
    bool drillStarted = false;   // the drill has a stamp or a cleared question
    // The word's remembered misses (ReviewRecords): its review box (0 = never missed, 1-5
    // waiting, review::kLearnedBox = learned) and whether it was missed recently.
    int reviewBox = 0;
    bool missedRecently = false;
};

// How far a child has got with a word, and with a kanji (its tile's colour).
enum class Mastery { NotMet, Met, ReadRight, Missed, Learned };

// A miss stays recent for this many days, today included (the chart's two weeks).
inline constexpr int kRecentMissDays = 14;

// Whether the card's last miss is recent on day today: a word in a review box (not learned)
// last missed less than kRecentMissDays days ago (or on a later day, the clock set back).
bool missedRecently(const review::Card& card, int today);

// A word: a recent miss counts first; learned past the review's last box, or, for a word
// never missed, when read right in a drill stamped 3 (the whole drill read right); read
// right when cleared; missed when a finished drill left it unread; met when its drill was
// started or it was ever missed; else not met.
Mastery wordMastery(const WordEvidence& word);

// A kanji from its words: missed when any is missed, learned when all are, read right when
// any was read right, met when any was met, else not met (also with no words).
Mastery kanjiMastery(const std::vector<Mastery>& words);

// Key of the mastery in the strings files ("progressNotMet", ...).
const char* masteryKey(Mastery m);

// One bar of the daily chart.
struct ChartDay {
    int day = 0;          // day number (since 1970-01-01)
    std::string label;    // day of the month; "M/D" on the first bar and on every 1st
};
// The n days up to and including today, oldest first.
std::vector<ChartDay> chartDays(int today, int n);

// Columns of a grid that holds count tiles in width x height with the largest square tiles.
int gridColumns(int count, float width, float height);

} // namespace yomineko
