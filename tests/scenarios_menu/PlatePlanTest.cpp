// The plate's arithmetic on a visit of the drill menu: which pairs stand, which fall, when
// the plate is fed and what the cat's level is.

#include "game/menu/PlatePlan.h"

#include <gtest/gtest.h>

#include <string>

namespace yomineko::menu {
namespace {

struct PlanCase {
    const char* name;
    PlateVisit visit;   // points, lastPoints, lastPairs, savedStatus, back
    PlatePlan plan;     // startPairs, targetPairs, carriedPairs, feed, status
};

class Plate : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plate, FollowsThePoints) {
    const PlanCase& c = GetParam();
    const PlatePlan p = planPlate(c.visit);
    EXPECT_EQ(p.startPairs, c.plan.startPairs);
    EXPECT_EQ(p.targetPairs, c.plan.targetPairs);
    EXPECT_EQ(p.carriedPairs, c.plan.carriedPairs);
    EXPECT_EQ(p.feed, c.plan.feed);
    EXPECT_EQ(p.status, c.plan.status);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, Plate,
    ::testing::Values(
        //       name                       pts last pairs saved back    start target carried feed status
        PlanCase{"firstVisit", {0, 0, 0, 0, false}, {0, 0, 0, false, 0}},
        PlanCase{"firstDrillStampThree", {3, 0, 0, 0, true}, {0, 3, 0, false, 0}},
        PlanCase{"sixToNineFeeds", {9, 6, 6, 0, true}, {6, 9, 0, true, 0}},
        PlanCase{"eightToElevenFeedsAndCarriesTwo", {11, 8, 8, 0, true}, {8, 9, 2, true, 0}},
        PlanCase{"fiveToSixteenFeedsAndCarriesSeven", {16, 5, 5, 0, true}, {5, 9, 7, true, 0}},
        PlanCase{"pastTwoMultiplesFeedsOneAndCatchesUpOne", {20, 5, 5, 0, true}, {5, 9, 2, true, 1}},
        PlanCase{"unchangedAtEighteen", {18, 18, 0, 2, true}, {0, 0, 0, false, 2}},
        PlanCase{"risingWithinThePlate", {12, 10, 1, 1, true}, {1, 3, 0, false, 1}},
        // Worse replays: never a feeding, and the level only comes down.
        PlanCase{"elevenToNine", {9, 11, 2, 1, true}, {0, 0, 0, false, 1}},
        PlanCase{"nineteenToSeventeen", {17, 19, 1, 2, true}, {1, 8, 0, false, 1}},
        PlanCase{"tenToEight", {8, 10, 1, 1, true}, {1, 8, 0, false, 0}},
        PlanCase{"worseReplayKeepsALevelBehind", {19, 20, 2, 1, true}, {1, 1, 0, false, 1}},
        PlanCase{"nineToFiveToNineFeedsAgain", {9, 5, 5, 0, true}, {5, 9, 0, true, 0}},
        // Not coming back from a drill: nothing falls, a filled plate is eaten unseen.
        PlanCase{"withoutBack", {5, 3, 3, 0, false}, {3, 5, 0, false, 0}},
        PlanCase{"plateFilledWithoutComingBack", {9, 6, 6, 0, false}, {0, 0, 0, false, 1}},
        PlanCase{"fullPlateLeftLastTime", {9, 9, 9, 1, true}, {0, 0, 0, false, 1}},
        // Levels out of step with the points.
        PlanCase{"stoppedWhileFeeding", {9, 9, 0, 0, false}, {0, 0, 0, false, 1}},
        PlanCase{"behindBeforeAFeeding", {36, 33, 6, 2, true}, {6, 9, 0, true, 3}},
        PlanCase{"savedAboveThePoints", {40, 40, 4, 7, false}, {4, 4, 0, false, 4}},
        PlanCase{"savedAboveWhileFeeding", {9, 6, 6, 5, true}, {6, 9, 0, true, 0}},
        PlanCase{"damagedPairCount", {4, 4, 40, 0, false}, {0, 4, 0, false, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the store holds, a visit with fewer points than the last never feeds the cat and
// never leaves it a higher level than it had.
TEST(PlateWorseReplay, NeverFeedsNorRaises) {
    for (int last = 0; last <= 90; ++last)
        for (int points = 0; points < last; ++points)
            for (int saved = 0; saved <= 11; ++saved)
                for (int pairs = 0; pairs <= 9; ++pairs) {
                    const PlatePlan p = planPlate({points, last, pairs, saved, true});
                    ASSERT_FALSE(p.feed) << points << " after " << last;
                    ASSERT_LE(p.status, saved) << points << " after " << last;
                    ASSERT_LE(p.startPairs, p.targetPairs);
                }
}

} // namespace
} // namespace yomineko::menu
