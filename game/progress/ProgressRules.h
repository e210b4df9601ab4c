#pragma once

#include <string>
#include <vector>

namespace yomineko {

// What the store says about one question (one word) of a grade.
struct WordEvidence {
    bool cleared = false;        // "question%d_%d_%d_is_clear" is 1: read right in a drill or review
    // The drill has a stamp: its last play went through every question, so each word of it
    // was shown (read right, missed or skipped).
    bool drillFinished = false;
    // The word's review box (ReviewRecords): 0 never missed, 1-5 a live card the review
    // brings back, review::kLearnedBox a card that left the last box.
    int reviewBox = 0;
};

// How far a child has got with a word, and with a kanji (its tile's colour). Each state,
// as the screen's legend and the README name them:
//   NotMet     never shown (no clear, no card, its drill never finished);
//   Met        shown but not read right yet (skipped in a finished drill), no live card;
//   ReadRight  read right, no live card;
//   Missed     a live review card (box 1-5): missed and not yet through the review;
//   Learned    its card left the review's last box (read right in five reviews over a month).
// A word read right every time stays ReadRight: one good drill does not prove it learned.
// A skip is no miss: it leaves a word Met or as it was.
enum class Mastery { NotMet, Met, ReadRight, Missed, Learned };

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
