// The back key (Escape on the desktop, a phone's back button) does what the screen's back or
// close button does, reaches the topmost overlay first, and is dropped during a fade.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/headless/QaSession.h"

namespace yomineko::test {
namespace {

qa::QaOptions sessionOptions() {
    qa::QaOptions options;
    options.resourceDir = YK_RESOURCE_DIR;
    return options;
}

struct BackCase {
    const char* name;
    const char* script;   // run after the session starts
    const char* expected; // the running scene's class afterwards
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class BackKey : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackKey, GoesWhereTheScreensOwnButtonGoes) {
    qa::QaSession session(sessionOptions());
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_TRUE(session.run(GetParam().script)) << session.error();
    EXPECT_EQ(host::sceneName(session.runningScene()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(
        // The quiz's back button leaves for the drill menu of the grade.
        BackCase{"QuizLeavesForTheDrillMenu", "set selectedGrade 1; set selectedDrill 1; start quiz; wait 1; back; wait 1",
                 "MenuScene"},
        // The drill menu's back button goes home.
        BackCase{"DrillMenuGoesHome", "set selectedGrade 2; start menu; wait 1; back; wait 1", "MainScene"},
        // Home has no back button: nothing happens.
        BackCase{"HomeStaysHome", "start main; wait 1; back; wait 1", "MainScene"},
        // During the fade into the quiz the key is dropped like a tap: the quiz arrives and stays.
        BackCase{"DroppedDuringAFade", "set selectedGrade 1; start menu; wait 1; tap-picture num1.png; frames 5; back; wait 2",
                 "DetailScene"}));

TEST(BackKeyOverDialog, AnswersNoAndGoesNoFurther) {
    qa::QaSession session(sessionOptions());
    ASSERT_TRUE(session.run("set selectedGrade 1; start menu; wait 1; tap-picture icon-reset.png; frames 2"))
        << session.error();
    // The dialog is up: its yes/no pictures are on screen.
    const std::string before = session.tree().dump();
    ASSERT_NE(before.find("ModalLayer"), std::string::npos);
    ASSERT_TRUE(session.run("back; wait 1")) << session.error();
    EXPECT_EQ(session.tree().dump().find("ModalLayer"), std::string::npos);
    // The drill menu under it is still there: the key stopped at the dialog.
    EXPECT_EQ(host::sceneName(session.runningScene()), "MenuScene");
}

} // namespace
} // namespace yomineko::test
