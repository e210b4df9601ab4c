// The drill menu at rest: what a visit writes and asks for, the drill path on normal and
// narrow screens, and what the drill and back buttons do.

#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuFixture.h"
#include "OpaqueMask.h"

namespace yomineko::test {
namespace {

// Drill path (x in 1/285 of the visible width, y below the top in 1/568 of the height).
constexpr float kPath[30][2] = {
    {20, 160},  {53, 150},  {85, 155},  {47, 205},  {80, 195},  {21, 255},  {55, 245},  {85, 250},
    {41, 300},  {79, 300},  {21, 360},  {53, 345},  {84, 355},  {35, 405},  {70, 392},  {191, 150},
    {222, 145}, {252, 160}, {207, 195}, {245, 210}, {191, 240}, {220, 250}, {252, 260}, {207, 300},
    {248, 305}, {188, 345}, {222, 345}, {251, 365}, {207, 390}, {242, 410},
};

// Where a drill's button belongs, in points with y upwards. Width and height are scaled
// separately, so the path stretches with the screen; the final 20 points are not scaled. Drill 1
// on a visible area of 320 x 480 lies at x = 20/285 x 320 = 22.5 and y = 480 - 160 x 480/568 + 20
// = 364.8. The drill counts from 1 to 30; other numbers read outside the table.
eng::Vec2 pathPoint(const MenuStage& stage, int drill) {
    const eng::Size v = stage.visibleSize();
    const eng::Vec2 o = stage.visibleOrigin();
    const float ratio = v.height / 568.f;
    return {o.x + (kPath[drill - 1][0] / 285.f) * v.width, (o.y + v.height) - kPath[drill - 1][1] * ratio + 20.f};
}

TEST(MenuVisit, FirstVisitOfAGrade) {
    // Nothing but the grade is stored, so the values below come from the visit itself or from keys
    // that read as 0.
    MenuStage stage({{"selectedGrade", 3}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_NE(stage.menu(), nullptr);
    ASSERT_TRUE(stage.at(0.1));
    EXPECT_EQ(stage.menu()->getGrade(), 3);
    EXPECT_EQ(stage.menu()->getTotalPoints(), 0);
    for (int drill = 1; drill <= 30; ++drill) EXPECT_EQ(stage.tagged(drill), nullptr) << "no stamp on " << drill;
    EXPECT_EQ(stage.fishCount(), 0);
    EXPECT_EQ(stage.key("oldTotalScore3"), 0);
    EXPECT_EQ(stage.key("oldtotal3"), 0);
    EXPECT_EQ(stage.key("back"), 0);
    // Each scene leaves its own number here: 2 for this menu, 1 for grade selection and 3 for the
    // quiz, as the button tests below show.
    EXPECT_EQ(stage.key("whereFrom"), 2);
    EXPECT_EQ(stage.key("not568"), 1);
    EXPECT_EQ(stage.key("catstatus3"), 0);
    EXPECT_FALSE(stage.menu()->isFeeding());

    // The hand points at drill 1, from a little to its left.
    eng::Node* hand = stage.firstWithPicture("hand-down.png");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isVisible());
    const eng::Vec2 p = pathPoint(stage, 1);
    // The offset is a fixed 20 points, not scaled with the screen.
    EXPECT_NEAR(hand->getPositionX(), p.x - 20.f, 0.01f);

    // The banner ad is asked for; the menu's music plays.
    auto ads = stage.events("host", "showAd");
    // Checked first because back() on an empty list is undefined. The last request counts, and its
    // last argument tells whether the banner is wanted: true here, false once a button leaves the
    // menu.
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.back().args.back(), true);
    EXPECT_FALSE(stage.events("music", "bgm_2.mp3").empty());
    EXPECT_TRUE(stage.logged("tugi :1"));
    EXPECT_TRUE(stage.logged("tugi2 :1030"));
}

// A damaged "selectedGrade" shows grade 1 and is stored as 1 once, with one log line, so that
// the quiz a drill button opens plays grade 1 too instead of finding nothing and bouncing back.
class DamagedGrade : public ::testing::TestWithParam<int> {};

TEST_P(DamagedGrade, FallsBackToGradeOneEverywhere) {
    const int damaged = GetParam();
    // The level 2 stored for grade 1 makes the fallback visible: a total of 2 can only come from
    // reading that grade's keys.
    MenuStage stage({{"selectedGrade", damaged}, {"question1-1", 2}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.1));
    EXPECT_EQ(stage.menu()->getGrade(), 1);
    EXPECT_EQ(stage.menu()->getTotalPoints(), 2);
    EXPECT_EQ(stage.key("selectedGrade"), 1) << "the repaired value is stored";
    // A value out of range reads as no grade (with its own line); no grade is repaired.
    const std::string line = "selectedGrade 0 is not a grade, grade 1 saved in its place";
    // The line says 0 for all four parameters. A stored 7 is first read as 0, with its own line,
    // and the 0 is then repaired to 1.
    EXPECT_EQ(stage.events("log", line).size(), 1u);
    // A stored 0 is not out of range, so the first of the two lines is not expected for it.
    if (damaged != 0) {
        EXPECT_EQ(stage.events("log", "selectedGrade holds " + std::to_string(damaged) + ", read as 0").size(), 1u);
    }

    // Drill 2 has no stamp, so its number button is the one to tap. Opening the quiz shows that
    // the repaired grade reaches the next scene through the store.
    ASSERT_TRUE(stage.tapNode(stage.itemIn(1002)));
    ASSERT_TRUE(stage.run("wait 2"));
    EXPECT_EQ(stage.sceneName(), "DetailScene") << "drill 2 of grade 1 is played";
    EXPECT_FALSE(stage.logged("no playable question in grade 1 drill 2"));
    EXPECT_FALSE(stage.events("log", "fishTmp 10").empty()) << "its first question's fish are out";
    // Counted again after the quiz has opened: had the repair not been saved, the quiz would have
    // met the damaged value too.
    EXPECT_EQ(stage.events("log", line).size(), 1u) << "repaired once";
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedGrade, ::testing::Values(0, 7, -1, 1000),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes minus1.
                             return (info.param < 0 ? "minus" : "") + std::to_string(std::abs(info.param));
                         });

TEST(MenuVisit, DamagedStampLevelCountsAsUnplayed) {
    // One valid level beside one too high and one negative. Had the 9 or the -1 been added in, the
    // total would not be 3.
    MenuStage stage(Keys{{"selectedGrade", 2}, {"question2-1", 3}, {"question2-2", 9}, {"question2-3", -1}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.1));
    EXPECT_EQ(stage.menu()->getTotalPoints(), 3);
    EXPECT_NE(stage.tagged(1), nullptr);
    EXPECT_EQ(stage.tagged(2), nullptr);
    EXPECT_EQ(stage.tagged(3), nullptr);
    EXPECT_TRUE(stage.logged("question2-2 holds 9, read as 0"));
    // The damaged drill 2 is the next one to play, as if it had never been stamped.
    EXPECT_TRUE(stage.logged("tugi :2"));
}

TEST(MenuVisit, EveryDrillStampedHidesTheHand) {
    // Level 1 on all 30 drills is enough: the hand looks for a drill without a stamp, not for one
    // that could still improve.
    MenuStage stage(Keys{{"selectedGrade", 1}} + levels(1, std::vector<int>(30, 1)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(1.0));
    eng::Node* hand = stage.firstWithPicture("hand-down.png");
    // The hand is hidden and not removed, so the node must be found before its visibility is
    // checked.
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isVisible());
    // With no drill left the next number is 1000, which is no drill's number.
    EXPECT_TRUE(stage.logged("tugi :1000"));
}

// ---------------------------------------------------------------- drill path

struct PathCase {
    // A screen in pixels and whether its visible area, in points, is narrower than 250, where the
    // menu uses smaller buttons.
    Screen screen;
    bool narrow;
};

class DrillPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DrillPath, NumbersAndStampsSitOnThePath) {
    // Drill 4 has level 0 in the middle of the list, so it tests both the missing stamp and the
    // hand that must stop there and not after drill 5. The levels add up to 8 points.
    MenuStage stage(Keys{{"selectedGrade", 4}} + levels(4, {1, 2, 3, 0, 2}), GetParam().screen);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.1));
    const bool narrow = GetParam().narrow;
    // Confirms that the flag in the case fits the real width, since the expected scales below
    // depend on it.
    ASSERT_EQ(stage.visibleSize().width < 250.f, narrow);
    for (int drill = 1; drill <= 30; ++drill) {
        eng::MenuItem* number = stage.itemIn(1000 + drill);
        ASSERT_NE(number, nullptr) << drill;
        EXPECT_EQ(dynamic_cast<eng::ImageMenuItem*>(number)->getNormalImageName(), "num" + std::to_string(drill) + ".png");
        // There are two tags: the child of the menu carries 1000 + drill, while the item inside it
        // carries the plain drill number. A stamp's child uses the plain number, so number and
        // stamp of one drill can be found apart.
        EXPECT_EQ(number->getTag(), drill);
        const eng::Vec2 p = pathPoint(stage, drill);
        EXPECT_NEAR(number->getPositionX(), p.x, 0.01f) << drill;
        EXPECT_NEAR(number->getPositionY(), p.y, 0.01f) << drill;
        EXPECT_FLOAT_EQ(number->getScale(), narrow ? 0.45f : 0.53f);
        EXPECT_EQ(stage.tagged(1000 + drill)->getLocalZOrder(), 200);
    }
    // Paired by index with the levels below: drill 5 is the fourth stamp, with level 2.
    const int stamped[] = {1, 2, 3, 5};
    const int level[] = {1, 2, 3, 2};
    for (int k = 0; k < 4; ++k) {
        eng::MenuItem* stamp = stage.itemIn(stamped[k]);
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(dynamic_cast<eng::ImageMenuItem*>(stamp)->getNormalImageName(),
                  "stamp" + std::to_string(level[k]) + ".png");
        // Compared exactly: the stamp has to cover its number, and the number is still there
        // beneath it.
        EXPECT_EQ(stamp->getPosition(), stage.itemIn(1000 + stamped[k])->getPosition());
        EXPECT_FLOAT_EQ(stamp->getScale(), narrow ? 0.4f : 0.6f);
    }
    EXPECT_EQ(stage.tagged(4), nullptr);
    EXPECT_EQ(stage.menu()->getTotalPoints(), 8);
    // The hand over drill 4, the first one without a stamp.
    eng::Node* hand = stage.firstWithPicture("hand-down.png");
    EXPECT_NEAR(hand->getPositionX(), pathPoint(stage, 4).x - 20.f, 0.01f);
    EXPECT_GT(hand->getPositionY(), pathPoint(stage, 4).y);
    // From the hand's position, half its height and ten points more lead down to less than 30
    // above the path point. Together with the check before, this keeps the hand above the drill
    // but near enough to touch it.
    EXPECT_LT(hand->getPositionY() - hand->getContentSize().height / 2.f - 10.f, pathPoint(stage, 4).y + 30.f)
        << "the finger reaches down to the drill";
}

INSTANTIATE_TEST_SUITE_P(Screens, DrillPath,
                         ::testing::Values(PathCase{{640, 960}, false}, PathCase{{1080, 1920}, false},
                                           PathCase{{1536, 2048}, false}, PathCase{{1080, 2340}, true}),
                         [](const auto& info) { return screenName(info.param.screen); });

TEST(DrillPathFixed, DrillOneOn640x960) {
    MenuStage stage({{"selectedGrade", 1}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    eng::MenuItem* one = stage.itemIn(1001);
    ASSERT_NE(one, nullptr);
    // Written out for a visible area of 320 x 480 without pathPoint, which takes its sizes from
    // the stage. If the stage reported a wrong size, the path test could agree with itself, but
    // this one would fail.
    EXPECT_NEAR(one->getPositionX(), 20.f / 285.f * 320.f, 0.001f);
    EXPECT_NEAR(one->getPositionY(), 480.f - 160.f * 480.f / 568.f + 20.f, 0.001f);
}

// ---------------------------------------------------------------- buttons

struct DrillTap {
    // onStamp chooses which button of the drill is tapped: the stamp, tagged with the drill
    // number, or the number button, tagged 1000 + drill.
    int drill;
    bool onStamp;
};

class DrillButtons : public ::testing::TestWithParam<DrillTap> {};

TEST_P(DrillButtons, OpenTheQuizOfThatDrill) {
    // Drills 1 and 3 get stamps and drill 2 does not. Cases with onStamp set must name a drill
    // with a level above 0 here, or there is no stamp to tap.
    MenuStage stage(Keys{{"selectedGrade", 2}} + levels(2, {3, 0, 2}));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.5));
    const DrillTap& c = GetParam();
    eng::MenuItem* item = stage.itemIn(c.onStamp ? c.drill : 1000 + c.drill);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(stage.tapNode(item));
    // Read straight after the tap, before the scene changes: the quiz learns its drill from this
    // key, so it must be stored first.
    EXPECT_EQ(stage.key("selectedDrill"), c.drill);
    EXPECT_EQ(stage.sounds("Cat_purring.mp3"), 1u);
    EXPECT_EQ(stage.events("host", "showAd").back().args.back(), false);
    EXPECT_TRUE(stage.logged("Tag," + std::to_string(c.drill)));
    // Gives the change of scene time to finish; the scene's name is checked only after it.
    ASSERT_TRUE(stage.run("wait 0.6"));
    EXPECT_EQ(stage.sceneName(), "DetailScene");
    EXPECT_EQ(stage.key("whereFrom"), 3);
}

INSTANTIATE_TEST_SUITE_P(Drills, DrillButtons,
                         ::testing::Values(DrillTap{1, true}, DrillTap{3, true}, DrillTap{2, false},
                                           DrillTap{17, false}, DrillTap{30, false}),
                         [](const auto& info) {
                             // Gives names such as stamp1 and number17, which stay unique because
                             // no drill appears twice with the same kind of button.
                             return std::string(info.param.onStamp ? "stamp" : "number") +
                                    std::to_string(info.param.drill);
                         });

TEST(BackButton, ReturnsToGradeSelection) {
    MenuStage stage({{"selectedGrade", 2}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.5));
    eng::MenuItem* back = stage.button("btn_back.png");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(stage.tapNode(back));
    EXPECT_EQ(stage.sounds("Cat_Meow_5.mp3"), 1u);
    // The banner is withdrawn on the way out, as it is when a drill is opened.
    EXPECT_EQ(stage.events("host", "showAd").back().args.back(), false);
    // Grade selection, made at once, has read the 2 and so skips its cover (it writes 1).
    EXPECT_EQ(stage.key("whereFrom"), 1);
    ASSERT_TRUE(stage.run("wait 0.6"));
    EXPECT_EQ(stage.sceneName(), "MainScene");
}

struct TopRowCase {
    Screen screen;
};

class TopRow : public ::testing::TestWithParam<Screen> {};

TEST_P(TopRow, BackResetAndTitleInsideTheVisibleArea) {
    MenuStage stage({{"selectedGrade", 5}}, GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    // The visible area need not start at 0,0, so its origin is part of the comparison.
    const eng::Rect visible(o, v);
    for (const char* picture : {"btn_back.png", "icon-reset.png"}) {
        eng::MenuItem* b = stage.button(picture);
        ASSERT_NE(b, nullptr) << picture;
        const eng::Rect box = b->getBoundingBox();
        // The narrow layout's back button keeps its own shift (a part of it lies off the edge).
        if (!(v.width < 250.f && std::string(picture) == "btn_back.png")) {
            // Half a point of tolerance for rounding, here and at the other edges.
            EXPECT_GE(box.getMinX(), visible.getMinX() - 0.5f) << picture;
        }
        EXPECT_LE(box.getMaxX(), visible.getMaxX() + 0.5f) << picture;
        EXPECT_LE(box.getMaxY(), visible.getMaxY() + 0.5f) << picture;
    }
    // The title picture carries the grade's number, so grade 5 has to show menu5.png.
    eng::Node* title = stage.firstWithPicture("menu5.png");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(title->getPositionX(), o.x + v.width / 2.f);
    // The row hangs the same distance below the visible top on every screen, 4:3 included.
    const float backHeight = stage.button("btn_back.png")->getContentSize().height;
    // The row's centre lies half the back button and 50 points below the top, and the title sits
    // 44 higher. That leaves it half a button and 6 points below the top, measured from the
    // visible edge and not from the design's height.
    EXPECT_NEAR(title->getPositionY(), o.y + v.height - backHeight / 2.f - 50.f + 44.f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, TopRow,
                         ::testing::Values(Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340},
                                           Screen{1536, 2048}),
                         [](const auto& info) { return screenName(info.param); });

// No drill a child taps lies under or over another kind of picture: no opaque point of a
// drill's number or stamp meets an opaque point of the big cat, what it wears, the grade
// title, the top buttons, the plate, its fish, the corner cat or its balloon. (The pointing
// hand reaches down to its drill; clouds pass behind the drills; the background is under all.)
// The cat shrinks with the path on screens narrower or shorter than the design.
struct ClearCase {
    // A name for the test and the progress that decides which pictures are on the screen.
    const char* name;
    Keys store;
};

class DrillsInTheClear : public ::testing::TestWithParam<std::tuple<Screen, ClearCase>> {};

TEST_P(DrillsInTheClear, NoDrillButtonMeetsAnotherPicture) {
    const auto& [screen, c] = GetParam();
    MenuStage stage(c.store, screen);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(2.0));   // the balloon is up
    // A node counts as shown only if it and all its ancestors are visible and not fully
    // transparent. The cat's items not yet earned are in the tree with opacity 0 and would
    // otherwise be compared as if they could be seen.
    auto shown = [](const eng::Node* n) {
        for (const eng::Node* p = n; p; p = p->getParent())
            if (!p->isVisible() || p->getOpacity() == 0) return false;
        return true;
    };
    std::vector<eng::Node*> drills, pictures;
    for (eng::Node* child : stage.menu()->getChildren()) {
        const std::string picture = child->getPictureName();
        // Leaves out the background, the hand and the clouds, which may overlap a drill. The
        // search from position 0 with result 0 tests for a name that begins with "cloud".
        if (!picture.empty() && picture != "back1.png" && picture != "hand-down.png" && picture.rfind("cloud", 0) != 0 &&
            shown(child))
            pictures.push_back(child);
        // Buttons lie one level deeper, inside children of the menu, so they are collected
        // separately.
        for (eng::Node* item : child->getChildren())
            if (auto* button = dynamic_cast<eng::ImageMenuItem*>(item); button && shown(button)) {
                const std::string name = button->getNormalImageName();
                // The picture's name sorts the buttons: numbers and stamps are drills, while the
                // others, such as back and reset, join the pictures a drill must not meet. A drill
                // picture with another prefix would land on the wrong side.
                const bool drill = name.rfind("num", 0) == 0 || name.rfind("stamp", 0) == 0;
                (drill ? drills : pictures).push_back(button);
            }
    }
    // Without this an empty list would let the loops below pass with nothing compared. There are
    // at least the 30 numbers, and stamps come on top.
    ASSERT_GE(drills.size(), 30u);
    OpaqueMasks masks;
    for (eng::Node* d : drills)
        for (eng::Node* p : pictures)
            EXPECT_EQ(masks.overlapping(d, p), 0)
                << "drill " << d->getTag() << " (" << d->getPictureName() << ") and " << p->getPictureName();
}

// Four screens times four states of progress make 16 cases. The states follow the plates of 9
// points: none, a plate one short of full (8), the first one eaten (9) and ten eaten (90, which is
// 30 drills at level 3).
INSTANTIATE_TEST_SUITE_P(
    ScreensAndGrades, DrillsInTheClear,
    ::testing::Combine(
        ::testing::Values(Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}),
        ::testing::Values(ClearCase{"new", {{"selectedGrade", 1}}},
                          ClearCase{"eightPairs", Keys{{"selectedGrade", 1}, {"oldTotalScore1", 8}, {"oldtotal1", 8}} +
                                                      levels(1, points(8))},
                          ClearCase{"firstPlateEaten", Keys{{"selectedGrade", 1}, {"oldTotalScore1", 9}, {"catstatus1", 1}} +
                                                           levels(1, points(9))},
                          ClearCase{"allItems", Keys{{"selectedGrade", 1}, {"oldTotalScore1", 90}, {"catstatus1", 10}} +
                                                    levels(1, points(90))})),
    [](const auto& info) {
        // Joins both names with an underscore, one of the few signs a test name may hold.
        return screenName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// The cat's hats and crown stay clear of the grade title above them on every screen.
TEST(CatItemsUnderTheTitle, HatAndCrownClearOfTheTitle) {
    for (const Screen screen : {Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}})
        for (int status : {1, 5, 9}) {
            // Nine points for each status keep the store consistent: status 5 needs 45 points, and
            // the old total equals the points, so no new ones are waiting.
            MenuStage stage(Keys{{"selectedGrade", 1}, {"catstatus1", status}, {"oldTotalScore1", 9 * status}} +
                                levels(1, points(9 * status)),
                            screen);
            ASSERT_TRUE(stage.ok) << stage.session->error();
            eng::Node* title = stage.firstWithPicture("menu1.png");
            // What the cat wears on its head has tag 200 at all three statuses; its picture
            // changes with the status.
            eng::Node* hat = stage.tagged(200);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(hat, nullptr);
            // Full opacity is required first, because a hat that is not shown could not prove
            // anything about its distance.
            ASSERT_EQ(hat->getOpacity(), 255);
            OpaqueMasks masks;
            EXPECT_EQ(masks.overlapping(hat, title), 0) << hat->getPictureName() << " on " << screenName(screen);
            // Not touching either: some sky between the crown's top and the title's bottom.
            EXPECT_GE(masks.opaqueBounds(title).getMinY() - masks.opaqueBounds(hat).getMaxY(), 2.f)
                << hat->getPictureName() << " on " << screenName(screen);
        }
}

TEST(Clouds, DriftAcrossAndLeave) {
    MenuStage stage({{"selectedGrade", 1}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // Counts the clouds now in the menu by the start of their picture's name and their layer, 50,
    // which is below the drills' 200.
    auto clouds = [&] {
        int n = 0;
        for (eng::Node* child : stage.menu()->getChildren())
            n += child->getPictureName().rfind("cloud", 0) == 0 && child->getLocalZOrder() == 50;
        return n;
    };
    EXPECT_GE(clouds(), 3);
    // A cloud made at x lies 100 points further right and moves left.
    stage.menu()->addCloud(0);
    // The loop keeps the last match, which relies on the cloud just added coming after the earlier
    // ones in the list of children.
    eng::Node* newest = nullptr;
    for (eng::Node* child : stage.menu()->getChildren())
        if (child->getPictureName().rfind("cloud", 0) == 0) newest = child;
    ASSERT_NE(newest, nullptr);
    // Read before another frame runs, so the cloud has not moved yet and the value can be exact.
    EXPECT_FLOAT_EQ(newest->getPositionX(), 100.f);
    // Holds a reference of its own: the menu lets go of the cloud at the end of its crossing, and
    // a plain pointer could then no longer be read below.
    eng::RefPtr<eng::Node> watched = newest;
    ASSERT_TRUE(stage.run("wait 50"));
    EXPECT_LT(watched->getPositionX(), 100.f);
    // Makes 101 seconds together with the wait before. The first check shows the direction, this
    // one that the crossing ends and clouds do not pile up.
    ASSERT_TRUE(stage.run("wait 51"));
    EXPECT_EQ(watched->getParent(), nullptr) << "removed at the end of its crossing";
}

} // namespace
} // namespace yomineko::test
