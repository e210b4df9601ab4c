#pragma once

#include <functional>
#include <vector>

namespace yomineko::review {

// What is remembered of one question: how often it was missed, the day of the last miss,
// and its Leitner box with the day it was put there (day numbers, Calendar.h).
struct Card {
    int misses = 0;
    int lastMissDay = 0;
    int box = 0;      // 0 never missed; 1-5 due 1, 2, 4, 8, 16 days after boxDay; 6 learned
    int boxDay = 0;
    bool operator==(const Card& o) const {
        return misses == o.misses && lastMissDay == o.lastMissDay && box == o.box && boxDay == o.boxDay;
    }
};

inline constexpr int kFirstBox = 1;
inline constexpr int kLearnedBox = 6;
inline constexpr int kReviewLength = 10;   // words in one review drill

// Days a word waits in box 1-5 (1, 2, 4, 8, 16); 0 for any other box.
int waitDays(int box);
// The card after a miss on day: counted, box 1 from that day. Any card, learned ones too.
Card afterMiss(Card card, int day);
// The card after the word was answered in a review on day: one box up (6 = learned).
// A word in no box (never missed) or already learned stays as it is.
Card afterReviewClear(Card card, int day);
// Day the card's word is due, or -1 when it is in no box or learned.
int dueDay(const Card& card);
bool isDue(const Card& card, int today);

struct DueWord {
    int drill = 0;
    int question = 0;
    int overdueDays = 0;   // today - due day, 0 when due today
    bool operator==(const DueWord& o) const {
        return drill == o.drill && question == o.question && overdueDays == o.overdueDays;
    }
};

// The due words among drills 1..drills x questions 1..10, most overdue first (ties in drill
// and question order), at most limit of them. card(d, q) is read once per question.
std::vector<DueWord> dueWords(const std::function<Card(int drill, int question)>& card, int drills, int today,
                              int limit = kReviewLength);

} // namespace yomineko::review
