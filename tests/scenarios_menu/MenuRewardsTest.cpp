// The cat's items by status, the speech balloon's messages and its return every 10 s.

#include <gtest/gtest.h>

#include <set>

#include "MenuFixture.h"

namespace yomineko::test {
namespace {

// ---------------------------------------------------------------- items

struct ItemCase {
    const char* name;
    // Saved keys the menu is built on. The expected item set, both pictures and the positions all
    // have to follow from these keys and the time in lookAt.
    Keys store;
    double lookAt;            // seconds after the scene was made
    std::set<int> shown;      // tags at full opacity; the rest of 200-206 hidden
    const char* picture200;
    const char* picture202;
};

class CatItems : public ::testing::TestWithParam<ItemCase> {};

// Checks opacity and picture names first, then derives each expected position from the visible
// area and the big cat's height. Those positions are compared for hidden items too, so an item
// must already be in its place before its status is reached.
TEST_P(CatItems, StatusDecidesWhichItemsShowAndWhere) {
    const ItemCase& c = GetParam();
    MenuStage stage(c.store);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(c.lookAt));
    for (int tag = 200; tag <= 206; ++tag) {
        // Stops the test on a missing item, since the next line dereferences it. The opacity must
        // be exactly 255 or 0, so an item caught halfway through a fade fails.
        ASSERT_NE(stage.tagged(tag), nullptr) << tag;
        EXPECT_EQ(stage.tagged(tag)->getOpacity(), c.shown.count(tag) ? 255 : 0) << "item tag " << tag;
    }
    EXPECT_EQ(stage.tagged(200)->getPictureName(), c.picture200);
    EXPECT_EQ(stage.tagged(202)->getPictureName(), c.picture202);

    // Where the pictures go, from the big cat's size and place.
    const eng::Vec2 o = stage.visibleOrigin();
    const eng::Size v = stage.visibleSize();
    // The cat is found by its z-order of 150 and the start of its picture name, so any picture
    // with that prefix will do. If several children matched, the last one would be taken.
    eng::Node* cat = nullptr;
    for (eng::Node* child : stage.menu()->getChildren())
        if (child->getLocalZOrder() == 150 && child->getPictureName().rfind("nekoanime4_", 0) == 0) cat = child;
    ASSERT_NE(cat, nullptr);
    const float ch = cat->getContentSize().height;
    // Worked out from the visible area instead of read from the cat, so the next check tests the
    // cat itself and the item checks below share the same reference height.
    const float cy = o.y + v.height / 2.f + 108.f;
    EXPECT_FLOAT_EQ(cat->getPositionY(), cy);
    const std::string p200 = c.picture200;
    const float dx200 = p200 == "item3.png" ? -2.f : 0.f;
    // The rise depends on which picture tag 200 carries. With item1.png and a cat 100 points high,
    // the item is expected 62 + 100 = 162 points above the middle of the visible area.
    const float dy200 = p200 == "item1.png" ? 62.f : p200 == "item2.png" ? 72.f : 73.f;
    EXPECT_FLOAT_EQ(stage.tagged(200)->getPositionX(), o.x + v.width / 2.f + dx200);
    EXPECT_FLOAT_EQ(stage.tagged(200)->getPositionY(), o.y + v.height / 2.f + dy200 + ch);
    const std::string p202 = c.picture202;
    // The cushions (item6, item7) are drawn smaller, their tops kept under the cat, to leave the drills
    // beside them clear.
    const float share202 = p202 == "item7.png" ? 0.75f : p202 == "item6.png" ? 0.85f : 1.f;
    // The content size does not include the node's scale, so it is multiplied by the share to get
    // the height as drawn. A 200 point item7.png counts as 150.
    const float ih = stage.tagged(202)->getContentSize().height * share202;
    EXPECT_FLOAT_EQ(stage.tagged(202)->getScale(), share202);
    EXPECT_FLOAT_EQ(stage.tagged(202)->getPositionX(), o.x + v.width / 2.f + (p202 == "item5.png" ? 1.f : 0.f));
    // Half the drawn height is taken off, so for a centred picture the top edge stays at cy - ch +
    // 57 whatever its share (46 for item5.png). Using the unscaled height would move a reduced
    // cushion too low.
    EXPECT_FLOAT_EQ(stage.tagged(202)->getPositionY(), cy - ch - ih / 2.f + (p202 == "item5.png" ? 46.f : 57.f));
    EXPECT_FLOAT_EQ(stage.tagged(201)->getPositionY(), cy + 16.f);
    EXPECT_FLOAT_EQ(stage.tagged(203)->getPositionY(), cy - 2.f);
    // Tags 204 and 205 are measured from the middle of the visible area, while 201, 203 and 206
    // hang on the cat's height cy.
    EXPECT_FLOAT_EQ(stage.tagged(204)->getPositionY(), o.y + v.height / 2.f - 40.f);
    EXPECT_FLOAT_EQ(stage.tagged(205)->getPosition().x, o.x + v.width / 2.f + 3.f);
    EXPECT_FLOAT_EQ(stage.tagged(205)->getPositionY(), o.y + v.height / 2.f - 79.f);
    const float ih206 = stage.tagged(206)->getContentSize().height;
    EXPECT_FLOAT_EQ(stage.tagged(206)->getPositionX(), o.x + v.width / 2.f - 2.f);
    EXPECT_FLOAT_EQ(stage.tagged(206)->getPositionY(), cy - ch - ih206 / 2.f + 50.f);
}

// The saved score equals the points of the levels and "back" is not set, so the visit brings no
// gain and starts no feeding. The parameter hides the points() helper, hence the qualified call.
Keys atStatus(int status, int points) {
    return Keys{{"selectedGrade", 6}, {"catstatus6", status}, {"oldTotalScore6", points}} + levels(6, ::yomineko::test::points(points));
}

// A level costs 9 points, so 36, 45, 63 and 90 points just pay for statuses 4, 5, 7 and 10.
// Pictures are compared even at status 0, where the items are hidden. Tag 206 is expected hidden
// in each case, status 10 included. The two feeding cases look at 11.4 s, just after the item
// window has gone.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CatItems,
    ::testing::Values(
        ItemCase{"status0", atStatus(0, 0), 0.1, {}, "item1.png", "item5.png"},
        ItemCase{"status4", atStatus(4, 36), 0.1, {200, 201, 202, 203}, "item1.png", "item5.png"},
        ItemCase{"status5", atStatus(5, 45), 0.1, {200, 201, 202, 203}, "item2.png", "item5.png"},
        ItemCase{"status7", atStatus(7, 63), 0.1, {200, 201, 202, 203, 204}, "item2.png", "item6.png"},
        ItemCase{"status10", atStatus(10, 90), 0.1, {200, 201, 202, 203, 204, 205}, "item3.png", "item7.png"},
        // The last plate of the grade (87 to 90 points) takes the cat from status 9 to 10. A
        // saved status above the points (10 at 87) comes down to them first, so the feeding
        // never leaves it at 11 for the next visit to take away again.
        ItemCase{"lastPlate",
                 Keys{{"selectedGrade", 6}, {"catstatus6", 9}, {"oldTotalScore6", 87}, {"oldtotal6", 6}, {"back", 1}} +
                     levels(6, points(90)),
                 11.4, {200, 201, 202, 203, 204, 205}, "item3.png", "item7.png"},
        ItemCase{"lastPlateFromAStatusAboveThePoints",
                 Keys{{"selectedGrade", 6}, {"catstatus6", 10}, {"oldTotalScore6", 87}, {"oldtotal6", 6}, {"back", 1}} +
                     levels(6, points(90)),
                 11.4, {200, 201, 202, 203, 204, 205}, "item3.png", "item7.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// 50 points pay for five plates with 5 points over, so the stored 5 is already right and must be
// neither raised nor lowered.
TEST(CatItemsSaved, StatusFiveFromTheStoreShowsItsItemsAndIsSavedBack) {
    MenuStage stage(atStatus(5, 50));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.menu()->getCatStatus(), 5);
    EXPECT_EQ(stage.key("catstatus6"), 5);
}

// 40 points pay for four plates (36) with 4 over, so the stored 7 drops to 4 both in the scene and
// in the store. Tag 204, which status 7 would show, must be hidden with it.
TEST(CatItemsSaved, AStoredStatusAboveThePointsComesDown) {
    MenuStage stage(atStatus(7, 40));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.menu()->getCatStatus(), 4);
    EXPECT_EQ(stage.key("catstatus6"), 4);
    EXPECT_EQ(stage.tagged(204)->getOpacity(), 0);
}

// ---------------------------------------------------------------- balloon

struct BalloonCase {
    int points;
    const char* text;
};

class BalloonMessages : public ::testing::TestWithParam<BalloonCase> {};

// Asks the message function directly, then reads the label of a built scene, so a wrong text can
// be traced to the choice of message or to the label. The stored status is points / 9, which
// agrees with the points.
TEST_P(BalloonMessages, TellHowFarTheGradeHasCome) {
    const BalloonCase& c = GetParam();
    EXPECT_STREQ(MenuScene::balloonMessage(c.points, 90), c.text);
    MenuStage stage(Keys{{"selectedGrade", 4}, {"oldTotalScore4", c.points}, {"catstatus4", c.points / 9}} +
                    levels(4, points(c.points)));
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_NE(stage.balloonLabel(), nullptr);
    EXPECT_EQ(stage.balloonLabel()->getString(), c.text);
}

// The values sit on both sides of each change of message: 27 and 28, 45 and 46, 72 and 73, 89 and
// 90. The points also make the test names, so each value may appear once.
INSTANTIATE_TEST_SUITE_P(Points, BalloonMessages,
                         ::testing::Values(BalloonCase{0, "がんばるにゃ!!"}, BalloonCase{27, "がんばるにゃ!!"},
                                           BalloonCase{28, "その調子だにゃ!!"}, BalloonCase{45, "その調子だにゃ!!"},
                                           BalloonCase{46, "あと半分だにゃ!!"}, BalloonCase{72, "あと半分だにゃ!!"},
                                           BalloonCase{73, "あと少しだにゃ!!"}, BalloonCase{89, "あと少しだにゃ!!"},
                                           BalloonCase{90, "やったにゃ!!"}),
                         [](const auto& info) { return "points" + std::to_string(info.param.points); });

TEST(Balloon, GrowsStaysFourSecondsAndReturnsEveryTenSeconds) {
    MenuStage stage({{"selectedGrade", 1}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    eng::Node* balloon = stage.firstWithPicture("hukidashi_2.png");
    // Both pointers are fetched once and read until 31.1 s, so the scene has to reuse these nodes
    // for each return; replacing them would leave the pointers dangling.
    eng::Label* text = stage.balloonLabel();
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(balloon->getAnchorPoint(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(text->getAnchorPoint(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(text->getTextColor(), eng::Color4B(61, 27, 15, 255));
    EXPECT_FLOAT_EQ(balloon->getScale(), 0.f);

    struct Look {
        double at;
        bool balloonShown, textShown;
    };
    // Shown: full opacity and grown (scale above one half).
    const Look looks[] = {
        {0.4, false, false}, {1.05, true, true},  {3.9, true, true},   {4.1, false, false}, {9.9, false, false},
        {11.1, true, true},  {14.1, false, false}, {21.1, true, true}, {24.1, false, false}, {31.1, true, true},
    };
    // One stage plays through the whole table, so the times must stay in rising order. Balloon and
    // text are judged separately, and each needs both opacity and scale, because a node at scale 0
    // is invisible even when opaque.
    for (const Look& l : looks) {
        ASSERT_TRUE(stage.at(l.at));
        const bool b = balloon->getOpacity() == 255 && balloon->getScale() > 0.5f;
        const bool t = text->getOpacity() == 255 && text->getScale() > 0.5f;
        EXPECT_EQ(b, l.balloonShown) << "balloon at " << l.at << " s";
        EXPECT_EQ(t, l.textShown) << "text at " << l.at << " s";
    }
}

// At 0.75 s the balloon is already past half its size while the text is still strictly between 0
// and full size, which pins down that the text follows the balloon.
TEST(Balloon, TextPopsUpBetweenHalfASecondAndOne) {
    MenuStage again({{"selectedGrade", 1}});
    ASSERT_TRUE(again.ok) << again.session->error();
    ASSERT_TRUE(again.at(0.75));
    EXPECT_GT(again.firstWithPicture("hukidashi_2.png")->getScale(), 0.5f);
    EXPECT_GT(again.balloonLabel()->getScale(), 0.f);
    EXPECT_LT(again.balloonLabel()->getScale(), 1.f);
}

} // namespace
} // namespace yomineko::test
