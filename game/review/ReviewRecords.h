#pragma once

#include <vector>

#include "game/review/ReviewBook.h"

namespace yomineko {

// The remembered misses and the gentle-mode setting in the progress store (SaveData, keys
// in SaveKeys.h). Every record of several keys lands in one commit. Main thread only.
class ReviewRecords {
public:
    ReviewRecords() = delete;

    static review::Card loadCard(int grade, int drill, int question);
    // Every card of the grade, read in one query of the store: drill d's question q at
    // (d - 1) * 10 + q - 1, as loadCard would read each.
    static std::vector<review::Card> loadCards(int grade);
    static void saveCard(int grade, int drill, int question, const review::Card& card);

    // A wrong fish or the last bell on question (grade, drill, question) on day.
    static void recordMiss(int grade, int drill, int question, int day);
    // The question was answered completely: its cleared flag (as every play saves it); in a
    // review also one box up (a review saves no stamp and no points).
    // True when that review clear took the word past the last box: it is learned now.
    static bool recordClear(int grade, int drill, int question, bool inReview, int day);

    // The grade's due words on day, most overdue first; limit < 0 gives all of them. One query.
    static std::vector<review::DueWord> dueWords(int grade, int day, int limit = review::kReviewLength);

    // How many words of the grade are due on day, as dueWords(grade, day, -1) would list.
    // The grade's due days are read again only when the store changed since the last count.
    static int dueCount(int grade, int day);
    static bool gentleMode();
    static void setGentleMode(bool on);
};

} // namespace yomineko
