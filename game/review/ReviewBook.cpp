/*
 * Moves review cards between Leitner boxes and works out which words are due. A miss sends a card
 * back to the first box and a review clear lifts it by one; waitDays turns the box into a delay,
 * dueDay adds that to boxDay, and isDue and dueWords build on the result. The functions work on
 * values and store nothing, so saving a returned card is up to the caller.
 */
#include "game/review/ReviewBook.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/common/Curriculum.h"
#include "game/common/KeyRanges.h"

namespace yomineko::review {

using curriculum::kQuestionsPerDrill;

namespace {
// Day arithmetic in 64 bits, brought back into an int: a card read from a damaged store may
// hold any day, and no sum of two of them may wrap.
int toInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
} // namespace

int waitDays(int box) { return box >= kFirstBox && box < kLearnedBox ? 1 << (box - kFirstBox) : 0; }

Card afterMiss(Card card, int day) {
    // A negative count restarts at 1, and a full one stays at kMostCount instead of overflowing.
    card.misses = card.misses < keys::kMostCount ? std::max(card.misses, 0) + 1 : keys::kMostCount;
    card.lastMissDay = day;
    card.box = kFirstBox;
    card.boxDay = day;
    return card;
}

Card afterReviewClear(Card card, int day) {
    if (card.box < kFirstBox || card.box >= kLearnedBox) return card;
    ++card.box;
    card.boxDay = day;
    return card;
}

int dueDay(const Card& card) {
    const int wait = waitDays(card.box);
    return wait > 0 ? toInt(int64_t{card.boxDay} + wait) : -1;
}

bool isDue(const Card& card, int today) {
    const int due = dueDay(card);
    return due >= 0 && due <= today;
}

std::vector<DueWord> dueWords(const std::function<Card(int, int)>& card, int drills, int today, int limit) {
    std::vector<DueWord> due;
    for (int d = 1; d <= drills; ++d) {
        for (int q = 1; q <= kQuestionsPerDrill; ++q) {
            const Card c = card(d, q);
            // Box 2 from day 3 is due on day 5, so on day 10 it is 5 days overdue.
            if (isDue(c, today)) due.push_back({d, q, toInt(int64_t{today} - dueDay(c))});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueWord& a, const DueWord& b) { return a.overdueDays > b.overdueDays; });
    if (limit >= 0 && due.size() > static_cast<size_t>(limit)) due.resize(static_cast<size_t>(limit));
    return due;
}

int levelAfterReviewClear(int level, int clearedInDrill) {
    if (level <= 0) return level;
    return std::max(level, curriculum::stampFor(clearedInDrill));
}

} // namespace yomineko::review
