// Results read back on a visit: stamps and points, the fish pairs on the plate, and the
// feeding sequence with its timeline.

#include <gtest/gtest.h>

#include "MenuFixture.h"

namespace yomineko::test {
namespace {

// The grade's store before the visit.
struct Visit {
    const char* name;
    int points;        // drill levels adding up to this (threes first)
    int oldTotalScore; // points at the last visit
    int oldTotal;      // pairs on the plate at the last visit
    int catStatus;
    int back;
    // Expected.
    int startPairs;    // drawn at once
    int fallingTo;     // pairs start..fallingTo-1 fall (start when none)
    bool feeding;
    int pending;
    int oldTotalAfter; // "oldtotal2" once everything has run
    int catStatusAfter;
    int pairsAfter;    // pairs on the plate once everything has run
};

Keys storeFor(const Visit& v) {
    return Keys{{"selectedGrade", 2},
                {"oldTotalScore2", v.oldTotalScore},
                {"oldtotal2", v.oldTotal},
                {"catstatus2", v.catStatus},
                {"back", v.back}} +
           levels(2, points(v.points));
}

class ResultPaths : public ::testing::TestWithParam<Visit> {};

TEST_P(ResultPaths, PlateAndKeysFollowThePoints) {
    const Visit& v = GetParam();
    MenuStage stage(storeFor(v));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.1));
    EXPECT_EQ(stage.menu()->getTotalPoints(), v.points);
    EXPECT_EQ(stage.key("oldTotalScore2"), v.points);
    EXPECT_EQ(stage.key("back"), 0) << "every path clears it";
    EXPECT_EQ(stage.menu()->isFeeding(), v.feeding);
    EXPECT_EQ(stage.menu()->getPendingFish(), v.pending);

    // Before the fall (0.5 s) only the start pairs are on the plate; the falling ones are above the top.
    const float top = stage.visibleOrigin().y + stage.visibleSize().height;
    for (int k = 0; k < 9; ++k) {
        eng::Node* lower = stage.tagged(500 + 2 * k);
        eng::Node* upper = stage.tagged(501 + 2 * k);
        const bool there = k < std::max(v.startPairs, v.fallingTo);
        ASSERT_EQ(lower != nullptr, there) << "pair " << k;
        ASSERT_EQ(upper != nullptr, there) << "pair " << k;
        if (!there) continue;
        EXPECT_EQ(lower->getPictureName(), "fish2.png");
        EXPECT_EQ(upper->getPictureName(), "fish1.png");
        EXPECT_EQ(upper->getPositionY() > top, k >= v.startPairs) << "pair " << k;
    }

    // After the fall the pairs rest on the plate, 24 points apart (when fed they fly on at once).
    ASSERT_TRUE(stage.at(2.05));
    const float y0 = stage.visibleOrigin().y;
    for (int k = 0; k < (v.feeding ? 0 : std::max(v.startPairs, v.fallingTo)); ++k) {
        ASSERT_NE(stage.tagged(501 + 2 * k), nullptr);
        EXPECT_NEAR(stage.tagged(501 + 2 * k)->getPositionY(), y0 + 145.f - 44.f + 24.f * k, 0.01f) << k;
        EXPECT_NEAR(stage.tagged(500 + 2 * k)->getPositionY(), y0 + 135.f - 44.f + 24.f * k, 0.01f) << k;
    }
    EXPECT_EQ(stage.sounds("bubble.mp3"), v.fallingTo > v.startPairs ? 1u : 0u);

    ASSERT_TRUE(stage.at(16.0));
    EXPECT_EQ(stage.key("oldtotal2"), v.oldTotalAfter);
    EXPECT_EQ(stage.key("catstatus2"), v.catStatusAfter);
    EXPECT_FALSE(stage.menu()->isFeeding());
    EXPECT_EQ(stage.fishCount(), 2 * v.pairsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, ResultPaths,
    ::testing::Values(
        //    name              pts old  r1 cat back start fall feed pend after cat pairs
        Visit{"first_drill_stamp_3", 3, 0, 0, 0, 1, 0, 3, false, 0, 3, 0, 3},
        Visit{"six_to_nine", 9, 6, 6, 0, 1, 6, 9, true, 0, 0, 1, 0},
        Visit{"eight_to_eleven", 11, 8, 8, 0, 1, 8, 9, true, 2, 2, 1, 2},
        Visit{"unchanged_at_eighteen", 18, 18, 0, 2, 1, 0, 0, false, 0, 0, 2, 0},
        Visit{"ten_to_eight_after_a_worse_replay", 8, 10, 1, 1, 1, 1, 8, false, 0, 8, 0, 8},
        // A worse replay onto a multiple of 9 already reached: no feeding, the level stays.
        Visit{"eleven_to_nine_after_a_worse_replay", 9, 11, 2, 1, 1, 0, 0, false, 0, 0, 1, 0},
        // Without "back" the start pairs stand and the new count shows at the next visit.
        Visit{"same_visit_without_back", 5, 3, 3, 0, 0, 3, 0, false, 0, 5, 0, 3},
        Visit{"full_plate_left_last_time", 9, 9, 9, 1, 1, 0, 0, false, 0, 0, 1, 0},
        Visit{"damaged_plate_count", 4, 4, 40, 0, 0, 0, 0, false, 0, 4, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultPathsDetail, FirstDrillWithStampThree) {
    MenuStage stage(Keys{{"selectedGrade", 2}, {"back", 1}} + levels(2, {3}));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_NE(stage.tagged(1), nullptr) << "one stamp";
    EXPECT_EQ(stage.tagged(2), nullptr);
    EXPECT_EQ(stage.menu()->getTotalPoints(), 3);
    ASSERT_TRUE(stage.at(1.95));
    EXPECT_EQ(stage.sounds("bubble.mp3"), 0u);
    ASSERT_TRUE(stage.at(2.05));
    EXPECT_EQ(stage.sounds("bubble.mp3"), 1u) << "one bubble for the three pairs, at 2 s";
    ASSERT_TRUE(stage.at(5.0));
    EXPECT_EQ(stage.sounds("bubble.mp3"), 1u);
    EXPECT_EQ(stage.key("oldtotal2"), 3);
    EXPECT_TRUE(stage.logged("total:3 r2:3 r1:0"));
    EXPECT_TRUE(stage.logged("back is 1"));
}

TEST(ResultPathsDetail, WorseReplayLowersTheCatAndHidesItsItems) {
    MenuStage stage(Keys{{"selectedGrade", 2}, {"back", 1}, {"oldTotalScore2", 10}, {"oldtotal2", 1}, {"catstatus2", 1}} +
                    levels(2, points(8)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.menu()->getCatStatus(), 0);
    EXPECT_EQ(stage.key("catstatus2"), 0);
    for (int tag = 200; tag <= 206; ++tag) EXPECT_EQ(stage.tagged(tag)->getOpacity(), 0) << tag;
}

// A plate eaten without its item window closing (the app stopped during the feeding, or a
// drill finished with no way back to this screen) must not leave the cat a level behind its
// points: the next visit raises the saved status at once, without the animation. A visit that
// feeds leaves the last level to the feeding.
struct CatchUpCase {
    const char* name;
    int points, oldTotalScore, oldTotal, back, savedStatus;
    int statusAtOnce;   // "catstatus2" right after the scene is built
    int itemsShown;     // of tags 200-206
};

class CatStatusCatchUp : public ::testing::TestWithParam<CatchUpCase> {};

TEST_P(CatStatusCatchUp, SavedStatusFollowsThePlatesEaten) {
    const CatchUpCase& c = GetParam();
    MenuStage stage(Keys{{"selectedGrade", 2}, {"back", c.back}, {"oldTotalScore2", c.oldTotalScore},
                         {"oldtotal2", c.oldTotal}, {"catstatus2", c.savedStatus}} +
                    levels(2, points(c.points)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.key("catstatus2"), c.statusAtOnce);
    EXPECT_EQ(stage.menu()->getCatStatus(), c.statusAtOnce);
    int shown = 0;
    for (int tag = 200; tag <= 206; ++tag) shown += stage.tagged(tag)->getOpacity() == 255;
    EXPECT_EQ(shown, c.itemsShown);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, CatStatusCatchUp,
    ::testing::Values(
        // Stopped during the feeding of the first plate: "oldtotal" 0 and the points already saved.
        CatchUpCase{"stoppedWhileFeeding", 9, 9, 0, 0, 0, 1, 1},
        // Two plates lost that way, the second visit after both.
        CatchUpCase{"twoPlatesBehind", 20, 20, 2, 0, 0, 2, 2},
        // A drill finished but the app closed on the result screen ("back" never written).
        CatchUpCase{"plateFilledWithoutComingBack", 9, 6, 6, 0, 0, 1, 1},
        // Coming back to feed the fourth plate from status 2: one level at once, the fourth by feeding.
        CatchUpCase{"behindBeforeAFeeding", 36, 33, 6, 1, 2, 3, 3},
        // Nothing owed.
        CatchUpCase{"upToDate", 20, 20, 2, 0, 2, 2, 2},
        // Fewer points than last time never raise the level, even one left behind.
        CatchUpCase{"worseReplayKeepsALevelBehind", 19, 20, 2, 1, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the feeding sequence

class Feeding : public ::testing::Test {
protected:
    // Points 33 to 36 at cat status 3: the fourth plate fills, the cat goes to status 4.
    MenuStage stage{Keys{{"selectedGrade", 2}, {"back", 1}, {"oldTotalScore2", 33}, {"oldtotal2", 6}, {"catstatus2", 3}} +
                    levels(2, points(36))};
};

TEST_F(Feeding, Timeline) {
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const float plateY = stage.firstWithPicture("plate.png")->getPositionY();
    EXPECT_TRUE(stage.menu()->isFeeding());
    EXPECT_EQ(stage.key("oldtotal2"), 0) << "the plate will be empty";

    ASSERT_TRUE(stage.at(1.95));
    EXPECT_TRUE(stage.events("sound", "Cat_eating_fish_column.mp3").empty());
    ASSERT_TRUE(stage.at(2.05));
    EXPECT_EQ(stage.sounds("Cat_eating_fish_column.mp3"), 1u) << "the fish fly up at 2 s";

    ASSERT_TRUE(stage.at(4.0));
    EXPECT_GT(stage.firstWithPicture("plate.png")->getPositionY(), plateY) << "the plate rises from 2.1 s";
    EXPECT_GT(stage.firstWithPicture("bar.png")->getScaleY(), 0.f);
    // The top fish reach the cat first (tag 517 in 1.2 s, tag 500 in 4.6 s).
    EXPECT_EQ(stage.tagged(517), nullptr);
    EXPECT_NE(stage.tagged(500), nullptr);
    ASSERT_TRUE(stage.at(6.45));
    EXPECT_EQ(stage.menu()->getCatStatus(), 3);
    EXPECT_NE(stage.tagged(500), nullptr) << "the last fish arrives at 6.6 s";
    ASSERT_TRUE(stage.at(6.55));
    EXPECT_EQ(stage.menu()->getCatStatus(), 4) << "the status rises at 6.5 s";
    EXPECT_EQ(stage.key("catstatus2"), 3) << "saved only when the item window goes";
    EXPECT_EQ(stage.sounds("Enchanted_Multimedia_Success.mp3"), 1u);
    ASSERT_TRUE(stage.at(6.7));
    EXPECT_EQ(stage.fishCount(), 0) << "every fish has been eaten";

    ASSERT_TRUE(stage.at(7.75));
    EXPECT_EQ(stage.tagged(303), nullptr);
    ASSERT_TRUE(stage.at(7.85));
    ASSERT_NE(stage.tagged(301), nullptr);
    ASSERT_NE(stage.tagged(302), nullptr);
    ASSERT_NE(stage.tagged(303), nullptr);
    ASSERT_NE(stage.tagged(304), nullptr);
    EXPECT_STREQ(stage.tagged(302)->getTypeName(), "Sunburst");
    EXPECT_EQ(stage.tagged(303)->getPictureName(), "item4_L.png") << "the level just reached";
    EXPECT_EQ(stage.tagged(304)->getPictureName(), "itemget.png");
    EXPECT_EQ(stage.sounds("Level_Completed.mp3"), 1u);
    const eng::Vec2 centre = stage.visibleOrigin() + eng::Vec2(stage.visibleSize().width / 2.f, stage.visibleSize().height / 2.f);
    EXPECT_EQ(stage.tagged(303)->getPosition(), centre);

    ASSERT_TRUE(stage.at(9.5));
    EXPECT_FLOAT_EQ(stage.tagged(303)->getScale(), 1.f);
    EXPECT_FLOAT_EQ(stage.tagged(304)->getScale(), 0.5f);
    EXPECT_EQ(stage.tagged(203)->getOpacity(), 0) << "the new item shows when the window goes";

    ASSERT_TRUE(stage.at(11.25));
    EXPECT_TRUE(stage.menu()->isFeeding());
    ASSERT_TRUE(stage.at(11.35));
    EXPECT_FALSE(stage.menu()->isFeeding());
    for (int tag = 301; tag <= 304; ++tag) EXPECT_EQ(stage.tagged(tag), nullptr) << tag;
    EXPECT_EQ(stage.key("catstatus2"), 4);
    EXPECT_EQ(stage.tagged(203)->getOpacity(), 255);

    ASSERT_TRUE(stage.at(12.0));
    EXPECT_NEAR(stage.firstWithPicture("plate.png")->getPositionY(), plateY, 0.01f) << "the plate is back";
    EXPECT_FLOAT_EQ(stage.firstWithPicture("bar.png")->getScaleY(), 0.f);
    EXPECT_EQ(stage.tagged(303), nullptr) << "no grade-complete window";
}

TEST_F(Feeding, EveryButtonIsIgnoredUntilTheItemWindowGoes) {
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const std::vector<double> moments = {0.2, 3.0, 6.6, 8.0, 11.2};
    for (double t : moments) {
        ASSERT_TRUE(stage.at(t));
        ASSERT_TRUE(stage.tapNode(stage.itemIn(1005))) << t;   // a number
        ASSERT_TRUE(stage.tapNode(stage.itemIn(1))) << t;      // a stamp
        ASSERT_TRUE(stage.tapNode(stage.button("btn_back.png"))) << t;
        ASSERT_TRUE(stage.tapNode(stage.button("icon-reset.png"))) << t;
    }
    EXPECT_EQ(stage.sounds("Cat_purring.mp3"), 0u);
    EXPECT_EQ(stage.sounds("Cat_Meow_5.mp3"), 0u);
    EXPECT_EQ(stage.key("selectedDrill"), 0);
    EXPECT_EQ(stage.sceneName(), "MenuScene");
    int dialogs = 0;
    for (eng::Node* child : stage.menu()->getChildren()) dialogs += std::string(child->getTypeName()) == "ModalLayer";
    EXPECT_EQ(dialogs, 0);

    ASSERT_TRUE(stage.at(11.4));
    ASSERT_TRUE(stage.tapNode(stage.itemIn(1005)));
    EXPECT_EQ(stage.sounds("Cat_purring.mp3"), 1u) << "the buttons work again after 11.3 s";
    EXPECT_EQ(stage.key("selectedDrill"), 5);
}

TEST(FeedingCarryOver, CarriedPairsFallAtTwelvePointThree) {
    MenuStage stage(Keys{{"selectedGrade", 2}, {"back", 1}, {"oldTotalScore2", 8}, {"oldtotal2", 8}} +
                    levels(2, points(11)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.menu()->getPendingFish(), 2);
    EXPECT_EQ(stage.fishCount(), 18) << "eight pairs drawn, pair 8 falling";
    ASSERT_TRUE(stage.at(12.25));
    EXPECT_EQ(stage.fishCount(), 0);
    EXPECT_EQ(stage.key("oldtotal2"), 0);
    ASSERT_TRUE(stage.at(12.35));
    EXPECT_EQ(stage.fishCount(), 4) << "pairs 0 and 1 fall onto the empty plate";
    EXPECT_EQ(stage.key("oldtotal2"), 2);
    ASSERT_TRUE(stage.at(14.4));
    EXPECT_EQ(stage.sounds("bubble.mp3"), 2u);
    EXPECT_EQ(stage.tagged(303), nullptr);
}

// ---------------------------------------------------------------- grade complete

struct CompleteCase {
    const char* name;
    Keys store;
    double opensAt;
};

class GradeComplete : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(GradeComplete, WindowOpensOnTimeAndOneTouchClosesIt) {
    const CompleteCase& c = GetParam();
    MenuStage stage(c.store);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.key("grade3_isclear"), 1);
    ASSERT_TRUE(stage.at(c.opensAt - 0.05));
    EXPECT_EQ(stage.tagged(303) && stage.tagged(303)->getPictureName() == "master3.png", false);
    ASSERT_TRUE(stage.at(c.opensAt + 0.05));
    ASSERT_NE(stage.tagged(303), nullptr);
    EXPECT_EQ(stage.tagged(303)->getPictureName(), "master3.png");
    ASSERT_NE(stage.tagged(301), nullptr);
    ASSERT_NE(stage.tagged(302), nullptr);
    EXPECT_EQ(stage.countTagged(2000), 1) << "the complete particles (the eating burst is spent)";
    EXPECT_EQ(stage.tagged(2000)->getPictureName(), "complete.plist");

    // It stays until touched, then one touch anywhere (here the far right top corner) closes it.
    ASSERT_TRUE(stage.at(c.opensAt + 5.0));
    ASSERT_NE(stage.tagged(303), nullptr);
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    ASSERT_TRUE(stage.tap({o.x + v.width - 2.f, o.y + v.height - 2.f}));
    EXPECT_TRUE(stage.logged("touch back"));
    for (int tag : {301, 302, 303, 2000}) EXPECT_EQ(stage.tagged(tag), nullptr) << tag;
    for (eng::Node* child : stage.menu()->getChildren())
        EXPECT_STRNE(child->getTypeName(), "ModalLayer") << "the touch stayed with the window";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradeComplete,
    ::testing::Values(
        // The last drill fills a plate: 87 to 90.
        CompleteCase{"last_drill", Keys{{"selectedGrade", 3}, {"back", 1}, {"oldTotalScore3", 87}, {"oldtotal3", 6},
                                        {"catstatus3", 9}} + levels(3, points(90)),
                     12.3},
        // Already complete, a drill replayed after a retry: the plate runs over, carried pairs first.
        CompleteCase{"after_carried_pairs", Keys{{"selectedGrade", 3}, {"back", 1}, {"grade3_isclear", 1},
                                                 {"oldTotalScore3", 80}, {"oldtotal3", 8}, {"catstatus3", 8}} +
                                                levels(3, points(84)),
                     14.3}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving between the item window (gone at 11.3 s) and the late windows (12.3 s) takes
// nothing of the feeding sequence along into the fade.
TEST(FeedingLeft, NothingDueFiresOverTheNextScene) {
    MenuStage stage(Keys{{"selectedGrade", 3}, {"back", 1}, {"oldTotalScore3", 87}, {"oldtotal3", 6},
                         {"catstatus3", 9}} +
                    levels(3, points(90)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(11.9));
    ASSERT_TRUE(stage.tapNode(stage.itemIn(1005)));
    EXPECT_EQ(stage.key("selectedDrill"), 5);
    ASSERT_TRUE(stage.at(13.0));
    EXPECT_EQ(stage.sounds("Level_Completed.mp3"), 1u) << "only the item window's";
    EXPECT_EQ(stage.sceneName(), "DetailScene");
}

} // namespace
} // namespace yomineko::test
