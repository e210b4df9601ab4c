#include "game/review/ReviewBook.h"

#include <algorithm>

#include "game/common/Curriculum.h"

namespace yomineko::review {

using curriculum::kQuestionsPerDrill;

int waitDays(int box) { return box >= kFirstBox && box < kLearnedBox ? 1 << (box - kFirstBox) : 0; }

Card afterMiss(Card card, int day) {
    ++card.misses;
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
    return wait > 0 ? card.boxDay + wait : -1;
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
            if (isDue(c, today)) due.push_back({d, q, today - dueDay(c)});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueWord& a, const DueWord& b) { return a.overdueDays > b.overdueDays; });
    if (limit >= 0 && due.size() > static_cast<size_t>(limit)) due.resize(static_cast<size_t>(limit));
    return due;
}

} // namespace yomineko::review
