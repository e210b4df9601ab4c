// A grade's cards read in one query give what reading each question alone gives, damaged
// values included (both go through the store's range table), and the due words follow.
#include "game/review/ReviewRecords.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/UserStore.h"
#include "engine/platform/fixed/FixedCalendar.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"

namespace {

using yomineko::ReviewRecords;
using yomineko::SaveData;
namespace keys = yomineko::keys;
namespace review = yomineko::review;

constexpr int kToday = 20185;

class ReviewRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Calendar::install(std::make_unique<eng::FixedCalendar>(kToday));
        ASSERT_TRUE(store.open(dir.path()));
    }
    void TearDown() override {
        store.close();
        eng::Calendar::install(nullptr);
    }
    yktest::TempDir dir;
    eng::UserStore& store = eng::UserStore::getInstance();
};

TEST_F(ReviewRecordsTest, AGradesCardsInOneReadAreTheCardsReadOneByOne) {
    struct Stored {
        int drill, question, misses, lastMiss, box, boxDay;
    } cases[] = {
        {1, 1, 1, kToday - 1, 1, kToday - 1},         // due today
        {1, 2, 3, kToday - 20, 5, kToday - 3},         // waits 16 days
        {2, 10, 2, kToday - 40, 6, kToday - 30},       // learned
        {30, 10, 1, kToday - 2, 2, kToday - 9},        // overdue
        {7, 3, 4, kToday + 400, 9, kToday + 400},      // damaged: future days, no such box
        {7, 4, -5, -1, 0, 12},                         // damaged: box 0 with leftovers
        {12, 5, 1, kToday - 1, -3, kToday - 1},        // damaged box
    };
    for (const Stored& c : cases) {
        SaveData::saveIntf(c.misses, keys::kReviewMissesFormat, 3, c.drill, c.question);
        SaveData::saveIntf(c.lastMiss, keys::kReviewLastMissFormat, 3, c.drill, c.question);
        SaveData::saveIntf(c.box, keys::kReviewBoxFormat, 3, c.drill, c.question);
        SaveData::saveIntf(c.boxDay, keys::kReviewBoxDayFormat, 3, c.drill, c.question);
    }
    // Another grade's card and keys that only look alike: none of them is grade 3's.
    SaveData::saveIntf(1, keys::kReviewBoxFormat, 4, 1, 1);
    store.setIntegerForKey("review3_31_1_box", 1);
    store.setIntegerForKey("review3_1_11_box", 1);
    store.setIntegerForKey("review3_x_1_box", 1);

    const std::vector<review::Card> cards = ReviewRecords::loadCards(3);
    ASSERT_EQ(cards.size(), 300u);
    for (int d = 1; d <= 30; ++d)
        for (int q = 1; q <= 10; ++q)
            EXPECT_EQ(cards[static_cast<size_t>((d - 1) * 10 + q - 1)], ReviewRecords::loadCard(3, d, q))
                << "drill " << d << " question " << q;
    EXPECT_EQ(cards[(7 - 1) * 10 + 2].box, 1) << "a box no card can be in reads as 1";
    EXPECT_EQ(cards[(7 - 1) * 10 + 2].boxDay, kToday) << "a day to come reads as today";

    const std::vector<review::DueWord> due = ReviewRecords::dueWords(3, kToday, -1);
    const std::vector<review::DueWord> expected = review::dueWords(
        [](int d, int q) { return ReviewRecords::loadCard(3, d, q); }, 30, kToday, -1);
    EXPECT_EQ(due, expected);
    EXPECT_EQ(due.size(), 3u) << "1-1, 30-10, and 12-5 whose damaged box reads as 1 (7-3 comes back tomorrow)";
}

} // namespace
