#pragma once

#include <string>
#include <vector>

namespace yomineko {

// What the store says about one question (one word) of a grade.
struct WordEvidence {
    bool cleared = false;        // "question%d_%d_%d_is_clear" is 1
    int drillLevel = 0;          // the drill's stamp 0-3
    bool drillStarted = false;   // the drill has a stamp or a cleared question
    // Review records, where a store has them: the word's review box (-1 = no record) and
    // whether its last miss is recent. Without them the two stay as they are here.
    int reviewBox = -1;
    bool missedRecently = false;
};

// How far a child has got with a word, and with a kanji (its tile's colour).
enum class Mastery { NotMet, Met, ReadRight, Missed, Learned };

// The review box from which a word counts as learned.
inline constexpr int kLearnedReviewBox = 4;

// A word: a recent miss (from review records, or a finished drill that left it unread)
// counts first; learned from a review box at kLearnedReviewBox or more, or, without review
// records, when read right in a drill stamped 3 (the whole drill read right); read right
// when cleared; met when its drill was started; else not met.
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
