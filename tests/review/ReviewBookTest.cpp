// The Leitner rules of remembered misses and the calendar's day numbers, without a scene.

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/platform/Calendar.h"
#include "game/review/ReviewBook.h"

namespace yomineko::review {
namespace {

// Boxes 1 to 5 wait 2^(box - 1) days: 1, 2, 4, 8, 16. A box outside that range gives 0 rather than
// failing, so a caller must not read 0 as "due at once".
TEST(ReviewBook, BoxesWaitDoublingDaysAndNoneOutsideOneToFive) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 0}, {-1, 0}, {7, 0}};
    for (const auto& [box, days] : cases) EXPECT_EQ(waitDays(box), days) << "box " << box;
}

struct Step {
    const char* what;
    bool miss;   // else a clear in a review
    int day;
    Card after;
};

// The steps form one chain: the card left by a step is the input of the next, so a row can't be
// moved or dropped alone. Card's fields read as misses, day of the last miss, box and the day the
// box was entered. A clear changes only the last two, a miss all four.
TEST(ReviewBook, MissesAndReviewClearsMoveTheCardThroughItsBoxes) {
    // The clears up to box 6 come on the very day the wait ends: box 2 entered on day 101 is
    // cleared on 103, box 5 entered on 120 is cleared on 136.
    const Step steps[] = {
        {"first miss", true, 100, {1, 100, 1, 100}},
        {"cleared next day", false, 101, {1, 100, 2, 101}},
        {"cleared two days on", false, 103, {1, 100, 3, 103}},
        {"missed again: back to box 1", true, 105, {2, 105, 1, 105}},
        {"up", false, 106, {2, 105, 2, 106}},
        {"up", false, 108, {2, 105, 3, 108}},
        {"up", false, 112, {2, 105, 4, 112}},
        {"up", false, 120, {2, 105, 5, 120}},
        {"past box 5: learned", false, 136, {2, 105, 6, 136}},
        {"a learned word stays learned", false, 200, {2, 105, 6, 136}},
        {"a learned word missed starts over", true, 300, {3, 300, 1, 300}},
    };
    Card card;
    for (const Step& s : steps) {
        card = s.miss ? afterMiss(card, s.day) : afterReviewClear(card, s.day);
        EXPECT_EQ(card, s.after) << s.what << " on day " << s.day;
    }
    EXPECT_EQ(afterReviewClear(Card{}, 5), Card{}) << "a word never missed has no box to move up";
}

TEST(ReviewBook, DueFromTheBoxDayOn) {
    // A card is due once today reaches boxDay + waitDays(box): box 3 from day 20 waits 4 days, so
    // 23 is too early and 24 is due. Box 6 and the empty card have a wait of 0 and must be ruled
    // out by their box, or they would be due for good.
    const struct {
        Card card;
        int today;
        bool due;
    } cases[] = {
        {{1, 10, 1, 10}, 10, false}, {{1, 10, 1, 10}, 11, true},  {{1, 10, 1, 10}, 40, true},
        {{1, 10, 3, 20}, 23, false}, {{1, 10, 3, 20}, 24, true},  {{1, 10, 5, 20}, 35, false},
        {{1, 10, 5, 20}, 36, true},  {{1, 10, 6, 20}, 999, false}, {{}, 999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDue(c.card, c.today), c.due) << "box " << c.card.box << " from day " << c.card.boxDay << ", today "
                                                 << c.today;
}

TEST(ReviewBook, DueWordsMostOverdueFirstInDrillOrderAtMostTheLimit) {
    // Due days: (d, q) -> boxDay of a box-1 card, so due on boxDay + 1.
    std::map<std::pair<int, int>, Card> cards;
    // On day 60 card i is 9 - i days overdue, so i = 0 to 9 are due and the last two are not. With
    // drill 2, question 2 that makes 11 due words.
    for (int i = 0; i < 12; ++i) cards[{i + 1, 10 - (i % 10)}] = {1, 50 + i, 1, 50 + i};
    cards[{3, 3}] = {1, 40, 6, 40};     // learned
    cards[{4, 4}] = {1, 60, 1, 60};     // due tomorrow only
    cards[{2, 2}] = {1, 55, 1, 55};     // ties with drill 6
    auto lookup = [&](int d, int q) {
        auto it = cards.find({d, q});
        return it == cards.end() ? Card{} : it->second;
    };
    const auto due = dueWords(lookup, 30, 60, 10);
    ASSERT_EQ(due.size(), 10u);
    EXPECT_EQ(due[0], (DueWord{1, 10, 9}));
    EXPECT_EQ(due[1], (DueWord{2, 9, 8}));
    EXPECT_EQ(due[5], (DueWord{2, 2, 4})) << "a tie goes in drill order";
    // Card i = 5, entered on day 55, is due on 56 and so 4 days overdue, the same as drill 2,
    // question 2.
    EXPECT_EQ(due[6], (DueWord{6, 5, 4}));
    for (size_t i = 1; i < due.size(); ++i) EXPECT_GE(due[i - 1].overdueDays, due[i].overdueDays);
    EXPECT_EQ(dueWords(lookup, 30, 60, -1).size(), 11u) << "all of them without a limit";
    // The earliest box-1 card is entered on day 50 and falls due on 51, and the older card of day
    // 40 is learned.
    EXPECT_TRUE(dueWords(lookup, 30, 50, 10).empty());
}

TEST(Calendar, DayNumbersAcrossMonthsYearsAndLeapDays) {
    const struct {
        const char* date;
        int day;
    } cases[] = {{"1970-01-01", 0},     {"1970-01-02", 1},     {"2025-04-07", 20185}, {"2025-04-30", 20208},
                 {"2025-05-01", 20209}, {"2024-02-29", 19782}, {"2024-03-01", 19783}, {"2000-02-29", 11016},
                 {"2025-12-31", 20453}, {"2026-01-01", 20454}, {"2024-04-01", 19814}};
    for (const auto& c : cases) {
        // Starts at -1 because 0 is a valid result, the day number of 1970-01-01.
        int day = -1;
        EXPECT_TRUE(eng::Calendar::parseDate(c.date, day)) << c.date;
        EXPECT_EQ(day, c.day) << c.date;
        EXPECT_EQ(eng::Calendar::dateText(c.day), c.date);
    }
    // Refused are days the month doesn't have, months outside 1 to 12, dates before day 0, fields
    // without their leading zero, missing dashes and anything left over after the day.
    for (const char* bad : {"2025-02-29", "2025-13-01", "2025-00-10", "2025-4-7", "20250407", "", "1969-12-31",
                            "2025-04-31", "2025-04-0x", "2023-02-29", "2024-13-01", "2024-4-1", "yesterday",
                            "2024-04-01x"}) {
        int day = 0;
        EXPECT_FALSE(eng::Calendar::parseDate(bad, day)) << bad;
    }
    EXPECT_EQ(eng::Calendar::today(), eng::Calendar::kDefaultDay) << "no backend: the fixed day";
}

} // namespace
} // namespace yomineko::review
