// Deleting the records of one grade through the confirmation dialog, and the whole loop
// drill menu -> quiz -> drill menu.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "game/content/LocalizedString.h"
#include "tests/support/GradeRecordKeys.h"

namespace yomineko::test {
namespace {

// Grades 1 to 3 with progress: every record key of grade g holds a value of its own.
Keys progress() {
    // The numbers agree with each other: 13 drills at level 3 and one at level 1 give 40 points,
    // which is 4 full plates of 9 (catstatus 4) and 4 points over (oldtotal 4). Changing one of
    // them means changing the rest, and the 8 fish the tests expect, two for each point left over.
    Keys store{{"selectedGrade", 2}, {"guide", 1}};
    for (int g = 1; g <= 3; ++g) {
        store.emplace_back("oldtotal" + std::to_string(g), 4);
        store.emplace_back("oldTotalScore" + std::to_string(g), 40);
        store.emplace_back("catstatus" + std::to_string(g), 4);
        store.emplace_back("grade" + std::to_string(g) + "_isclear", 0);
        // Drills 15 to 30 get no keys, so they are unplayed in all three grades.
        for (int d = 1; d <= 14; ++d) {
            store.emplace_back("question" + std::to_string(g) + "-" + std::to_string(d), d == 14 ? 1 : 3);
            for (int q = 1; q <= 10; ++q)
                store.emplace_back("question" + std::to_string(g) + "_" + std::to_string(d) + "_" + std::to_string(q) +
                                       "_is_clear",
                                   1);
        }
    }
    return store;
}

// Finds the open dialog by its type name among the menu's direct children. Null means that no
// dialog is open, which the tests use to check that it closed; a pointer from before the closing
// tap must not be used after it.
eng::Node* dialogOf(const MenuStage& stage) {
    for (eng::Node* child : stage.menu()->getChildren())
        if (std::string(child->getTypeName()) == "ModalLayer") return child;
    return nullptr;
}

// The buttons sit one level down, inside a child of the dialog, so the tag is looked up in each
// child. The result is null when the tag is absent or belongs to something other than a menu item;
// dialog itself must not be null.
eng::MenuItem* dialogButton(eng::Node* dialog, int tag) {
    for (eng::Node* child : dialog->getChildren())
        if (eng::Node* item = child->getChildByTag(tag)) return dynamic_cast<eng::MenuItem*>(item);
    return nullptr;
}

TEST(DeleteRecords, YesErasesOnlyThisGrade) {
    MenuStage stage(progress());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.5));
    // The starting values, so that the zeros after the deletion are known to be a change.
    ASSERT_EQ(stage.menu()->getTotalPoints(), 40);
    ASSERT_EQ(stage.fishCount(), 8);

    ASSERT_TRUE(stage.tapNode(stage.button("icon-reset.png")));
    eng::Node* dialog = dialogOf(stage);
    ASSERT_NE(dialog, nullptr);
    // Above the number buttons (200) and the clouds (50), so the dialog covers the menu.
    EXPECT_EQ(dialog->getLocalZOrder(), 1001);
    EXPECT_TRUE(stage.logged("LOAD START"));
    // Each label overwrites the answer, so the question has to be the last label among the
    // dialog's children.
    bool asked = false;
    for (eng::Node* child : dialog->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) asked = l->getString() == "記録を消しますか？";
    EXPECT_TRUE(asked);

    // Tag 100 is the yes button; 105 in the declined test below is no.
    ASSERT_TRUE(stage.tapNode(dialogButton(dialog, 100)));
    EXPECT_EQ(dialogOf(stage), nullptr);

    // At once: every record of grade 2 is 0, the other grades keep theirs.
    for (const std::string& key : yktest::gradeRecordKeys(2)) ASSERT_EQ(stage.key(key), 0) << key;
    // The neighbours on both sides are checked, through their totals and their last stamped drill
    // and its last question, the far end of the range a deletion walks through.
    for (int g : {1, 3}) {
        EXPECT_EQ(stage.key("oldtotal" + std::to_string(g)), 4);
        EXPECT_EQ(stage.key("oldTotalScore" + std::to_string(g)), 40);
        EXPECT_EQ(stage.key("catstatus" + std::to_string(g)), 4);
        EXPECT_EQ(stage.key("question" + std::to_string(g) + "-14"), 1);
        EXPECT_EQ(stage.key("question" + std::to_string(g) + "_14_10_is_clear"), 1);
    }
    EXPECT_EQ(stage.key("guide"), 1) << "not a record";
    EXPECT_EQ(stage.key("selectedGrade"), 2);

    // The screen shows the empty grade in the same frame.
    for (int drill = 1; drill <= 30; ++drill) {
        EXPECT_EQ(stage.tagged(drill), nullptr) << "stamp " << drill;
        // Exactly one: the menu is rebuilt in place, and number buttons added without removing the
        // old ones would count 2.
        EXPECT_EQ(stage.countTagged(1000 + drill), 1) << "one number button for drill " << drill;
    }
    EXPECT_EQ(stage.fishCount(), 0);
    EXPECT_EQ(stage.menu()->getTotalPoints(), 0);
    EXPECT_EQ(stage.menu()->getCatStatus(), 0);
    // The cat's items stay in the tree and are made transparent, so each tag must still be found
    // here.
    for (int tag = 200; tag <= 206; ++tag) EXPECT_EQ(stage.tagged(tag)->getOpacity(), 0) << tag;
    // The log names the next drill to play, the first without a stamp, which is drill 1 again.
    EXPECT_TRUE(stage.logged("tugi :1"));
    EXPECT_TRUE(stage.logged("clear::1"));
    EXPECT_TRUE(stage.logged("remove"));

    // The new number buttons work.
    ASSERT_TRUE(stage.tapNode(stage.itemIn(1007)));
    // Drill 7 had a stamp before the deletion, so this tap shows that its place now answers as a
    // number button.
    EXPECT_EQ(stage.key("selectedDrill"), 7);
}

// The parameter is the tag of the button to tap; 0 stands for the close button, which is found by
// its picture.
class DeleteDeclined : public ::testing::TestWithParam<int> {};

TEST_P(DeleteDeclined, NoOrCloseKeepsEverything) {
    MenuStage stage(progress());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.5));
    // The whole store is compared afterwards, so a change to a key that no test names is noticed
    // too.
    const nlohmann::json before = stage.session->store();
    ASSERT_TRUE(stage.tapNode(stage.button("icon-reset.png")));
    eng::Node* dialog = dialogOf(stage);
    ASSERT_NE(dialog, nullptr);
    eng::Node* button = GetParam() ? static_cast<eng::Node*>(dialogButton(dialog, GetParam())) : nullptr;
    // The close button lies two levels below the dialog, so its children's children are searched.
    if (!button)
        for (eng::Node* child : dialog->getChildren())
            for (eng::Node* item : child->getChildren())
                if (item->getPictureName() == "util/btn_modalclose.png") button = item;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(stage.tapNode(button));
    EXPECT_EQ(dialogOf(stage), nullptr);
    EXPECT_EQ(stage.session->store(), before);
    // The picture must be as untouched as the store: the stamp of drill 1 and the 8 fish are still
    // shown.
    EXPECT_NE(stage.tagged(1), nullptr);
    EXPECT_EQ(stage.fishCount(), 8);
}

// The test name follows from the parameter: any nonzero tag is called "no".
INSTANTIATE_TEST_SUITE_P(Buttons, DeleteDeclined, ::testing::Values(105, 0),
                         [](const auto& info) { return std::string(info.param ? "no" : "close"); });

TEST(DeleteRecordsEnglish, AsksInEnglish) {
    MenuStage stage({{"selectedGrade", 1}}, {640, 960}, "en");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const char* language = LocalizedString("language", nullptr);
    // The strings table belongs to the process, so an earlier test may have settled the language.
    // The case is then skipped, because the dialog's text would say nothing about English.
    if (!language || std::string(language) != "en")
        GTEST_SKIP() << "the strings table of this process is another language; run each case alone";
    ASSERT_TRUE(stage.tapNode(stage.button("icon-reset.png")));
    eng::Node* dialog = dialogOf(stage);
    ASSERT_NE(dialog, nullptr);
    std::string text;
    for (eng::Node* child : dialog->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) text = l->getString();
    EXPECT_EQ(text, "Do you want to delete records?");
}

// ---------------------------------------------------------------- the whole loop

TEST(Loop, MenuToQuizAndBackShowsTheStampPointsAndFallingFish) {
    // No stamp and no old totals are stored for the grade, so all the points found on the way back
    // are new.
    Keys store{{"selectedGrade", 1}, {"guide", 1}};
    // Every question of drill 1 already answered: the quiz opens on its result.
    for (int q = 1; q <= 10; ++q) store.emplace_back("question1_1_" + std::to_string(q) + "_is_clear", 1);
    MenuStage stage(store);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(0.5));
    // Tag 1001 holds the number button of drill 1.
    ASSERT_TRUE(stage.tapNode(stage.itemIn(1001)));
    ASSERT_TRUE(stage.run("wait 1"));
    ASSERT_EQ(stage.sceneName(), "DetailScene");
    ASSERT_TRUE(stage.run("wait 4"));
    // All ten questions are marked clear, so the drill earns the top stamp level, 3, while the
    // result is showing.
    EXPECT_EQ(stage.key("question1-1"), 3);
    ASSERT_TRUE(stage.run("tap-picture btn_close2.png")) << stage.session->error();
    ASSERT_TRUE(stage.run("frames 1\nwait 0.5"));
    ASSERT_EQ(stage.sceneName(), "MenuScene");
    MenuScene* menu = stage.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTotalPoints(), 3);
    EXPECT_NE(menu->getChildByTag(1), nullptr) << "the stamp of drill 1";
    EXPECT_EQ(stage.key("back"), 0);
    int falling = 0;
    // Each new point drops a pair of fish: 3 points make 6 nodes, tagged 500 to 505. A missing tag
    // adds 0, so a gap lowers the sum.
    for (int tag = 500; tag < 506; ++tag) falling += menu->getChildByTag(tag) != nullptr;
    EXPECT_EQ(falling, 6) << "three pairs fall";
    // Counted before the wait, so sounds played earlier in the loop don't matter and exactly one
    // more is expected.
    const size_t bubbles = stage.sounds("bubble.mp3");
    ASSERT_TRUE(stage.run("wait 2"));
    EXPECT_EQ(stage.sounds("bubble.mp3"), bubbles + 1);
    // The old totals have caught up with the 3 points once the fish are down. Both are 3 because
    // the points have not yet filled a plate of 9.
    EXPECT_EQ(stage.key("oldtotal1"), 3);
    EXPECT_EQ(stage.key("oldTotalScore1"), 3);
}

} // namespace
} // namespace yomineko::test
