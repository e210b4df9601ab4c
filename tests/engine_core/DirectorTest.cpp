// Director: visible area, scene changes, fades, time.
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestSupport.h"
#include "engine/core/FadeTransition.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

// A frame size in pixels, with the part of the 320 x 480 design area that should be in view and
// that part's origin, both in design points.
struct VisibleCase {
    float widthPx, heightPx;
    Size visible;
    Vec2 origin;
};

class VisibleArea : public EngineTest, public ::testing::WithParamInterface<VisibleCase> {};

// NoBorder fills the frame by taking the larger of the two scale factors, so the design area can
// overflow on one axis. The win size stays the full design size however much is cut; the visible
// size and origin carry the difference.
TEST_P(VisibleArea, NoBorderFromTheFrameSize) {
    const auto& c = GetParam();
    view->setFrameSize(c.widthPx, c.heightPx);
    view->setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::NoBorder);
    EXPECT_EQ(director().getWinSize(), Size(320.f, 480.f));
    // The table holds values rounded to two decimals, such as 426.67 for 2048 / 4.8, hence the
    // tolerance.
    EXPECT_NEAR(director().getVisibleSize().width, c.visible.width, 0.01f);
    EXPECT_NEAR(director().getVisibleSize().height, c.visible.height, 0.01f);
    EXPECT_NEAR(director().getVisibleOrigin().x, c.origin.x, 0.01f);
    EXPECT_NEAR(director().getVisibleOrigin().y, c.origin.y, 0.01f);
}

// For 1080 x 1920 the factors are 1080/320 = 3.375 and 1920/480 = 4. The larger wins, so 1080/4 =
// 270 points show and (320 - 270)/2 = 25 are cut from each side. At 1536 x 2048 the width decides
// with 4.8, and the cut moves to top and bottom: (480 - 426.67)/2 = 26.67.
INSTANTIATE_TEST_SUITE_P(Director, VisibleArea,
                         ::testing::Values(VisibleCase{640, 960, {320, 480}, {0, 0}},
                                           VisibleCase{1080, 1920, {270, 480}, {25, 0}},
                                           VisibleCase{1536, 2048, {320, 426.67f}, {0, 26.67f}},
                                           VisibleCase{1080, 2340, {221.54f, 480}, {49.23f, 0}}));

class SceneChange : public EngineTest {
protected:
    // The one probe child makes a scene traceable: its enter and exit go into the shared journal
    // under the given name, and Probe::alive tells whether the scene's tree has been freed.
    Scene* sceneWith(const std::string& name) {
        Scene* s = Scene::create();
        s->addChild(Probe::create(&journal, name));
        return s;
    }
    // Scenes reported by the director, in order. The pointers are not owned and serve for
    // comparing and counting.
    std::vector<Scene*> observed;
    void watch() {
        director().setSceneObserver([this](Scene* s) { observed.push_back(s); });
    }
};

TEST_F(SceneChange, ReplaceTakesEffectAtTheNextStepAndReleasesTheOld) {
    watch();
    Scene* first = sceneWith("first");
    director().replaceScene(first);
    EXPECT_NE(running(), first);
    steps(1);
    EXPECT_EQ(running(), first);
    // Counted while first is on stage, so an unchanged count after the next change means one probe
    // was made and one freed. A leaked old scene would show as one more.
    const int alive = Probe::alive;
    director().replaceScene(sceneWith("second"));
    steps(1);
    EXPECT_EQ(Probe::alive, alive); // first's probe freed, second's made
    EXPECT_EQ(journal, (std::vector<std::string>{"first:enter", "first:exit", "second:enter"}));
    EXPECT_EQ(observed.size(), 2u);
}

// Half a second is 30 steps of 1/60 s. The first step starts the fade, 28 more leave it one short,
// and the last one ends it. The observer hears nothing until then, and is told the target scene,
// not the transition.
TEST_F(SceneChange, FadeRunsForItsLengthIgnoringInput) {
    watch();
    Scene* next = sceneWith("next");
    int touches = 0;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch*) {
        ++touches;
        return true;
    };
    // A fixed priority ties the listener to no node, so it outlasts the scene change, and the same
    // listener can show that touches are dropped during the fade and arrive after it.
    director().getTouchDispatcher()->addListenerWithFixedPriority(listener, -1);
    director().replaceScene(FadeTransition::create(0.5f, next));
    steps(1);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(journal, std::vector<std::string>{"next:enter"}); // the new scene runs from the start
    director().getTouchDispatcher()->touchBegan(1, Vec2(10, 10));
    EXPECT_EQ(touches, 0);
    steps(28);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(observed.empty());
    steps(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(running(), next);
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0], next);
    director().getTouchDispatcher()->touchBegan(2, Vec2(10, 10));
    EXPECT_EQ(touches, 1);
}

// A 0.2 s fade takes 12 steps: after 6 both scenes are alive, after 16 the old one must be gone.
// Its exit is the last journal entry because the new scene entered at the start of the fade.
TEST_F(SceneChange, OldSceneExitsIsCleanedUpAndFreedWhenTheFadeEnds) {
    Scene* old = sceneWith("old");
    director().replaceScene(old);
    steps(1);
    auto* oldProbe = static_cast<Probe*>(old->getChildren()[0]);
    int ticks = 0;
    oldProbe->schedule([&](float) { ++ticks; }, 0.f, "t");
    const int alive = Probe::alive;
    director().replaceScene(FadeTransition::create(0.2f, sceneWith("new")));
    steps(6);
    EXPECT_GT(ticks, 0); // the old scene still plays while it fades out
    EXPECT_EQ(Probe::alive, alive + 1);
    steps(10);
    EXPECT_EQ(Probe::alive, alive);
    EXPECT_EQ(journal.back(), "old:exit");
}

// Both fades are cut short, at 10 and 5 of their 30 steps. Each interrupted transition has to let
// go of the scenes it held, so that of a, b and c one probe is left. The dispatcher must end up
// enabled, or the game would stay deaf to touches.
TEST_F(SceneChange, ReplacingDuringAFadeIsSafe) {
    const int alive = Probe::alive;
    director().replaceScene(FadeTransition::create(0.5f, sceneWith("a")));
    steps(10);
    director().replaceScene(FadeTransition::create(0.5f, sceneWith("b")));
    steps(5);
    director().replaceScene(sceneWith("c"));
    steps(1);
    EXPECT_FALSE(director().isInTransition());
    ASSERT_EQ(running()->getChildrenCount(), 1u);
    EXPECT_EQ(running()->getChildren()[0]->getName(), "c");
    EXPECT_EQ(Probe::alive, alive + 1);
    EXPECT_TRUE(director().getTouchDispatcher()->isEnabled());
}

// One scene change a frame: the first one asked for wins, the others are refused and said,
// and a refused scene is never entered and goes with the frame.
TEST_F(SceneChange, TheFirstChangeAskedInAFrameWins) {
    yktest::LogCapture log;
    const int alive = Probe::alive;
    director().replaceScene(FadeTransition::create(0.5f, sceneWith("quiz")));
    director().replaceScene(FadeTransition::create(0.5f, sceneWith("home")));
    director().replaceScene(sceneWith("other"));
    EXPECT_EQ(log.count("already pending"), 2);
    // The winning fade needs 30 steps; one more makes sure it is over before the running scene is
    // looked at.
    steps(31);
    ASSERT_EQ(running()->getChildrenCount(), 1u);
    EXPECT_EQ(running()->getChildren()[0]->getName(), "quiz");
    EXPECT_EQ(journal, std::vector<std::string>{"quiz:enter"});
    EXPECT_EQ(Probe::alive, alive + 1);
    director().replaceScene(sceneWith("next")); // taken up: the rule holds for one frame only
    steps(1);
    EXPECT_EQ(running()->getChildren()[0]->getName(), "next");
}

// Between asking for a change and making it nothing the player taps reaches the old scene:
// a second tap in the same frame would otherwise act on a scene that is going.
TEST_F(SceneChange, TapsAfterAChangeIsAskedReachNothingUntilItIsMade) {
    // Each finished tap records the name of the scene that heard it. The fixture's own scene has
    // no child, hence "none".
    std::vector<std::string> heard;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch*) { return true; };
    listener->onTouchEnded = [&](Touch*) {
        heard.push_back(running()->getChildrenCount() ? running()->getChildren()[0]->getName() : "none");
        // The first tap alone asks for a change, so the third can be checked without starting
        // another.
        if (heard.size() == 1) director().replaceScene(sceneWith("asked"));
    };
    director().getTouchDispatcher()->addListenerWithFixedPriority(listener, -1);
    auto tap = [&](int id) {
        director().getTouchDispatcher()->touchBegan(id, Vec2(10, 10));
        director().getTouchDispatcher()->touchEnded(id, Vec2(10, 10));
    };
    tap(1);
    tap(2); // same frame: dropped
    EXPECT_EQ(heard.size(), 1u);
    steps(1);
    EXPECT_EQ(running()->getChildren()[0]->getName(), "asked");
    tap(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"none", "asked"}));
}

// Timers of one step that each ask for a scene: the first to ask wins there too.
TEST_F(SceneChange, ChangesAskedByTimersOfOneStepAreFirstComeFirstServed) {
    yktest::LogCapture log;
    // These probes get no journal: entering the running scene would otherwise add lines, and the
    // journal is to hold the new scene's entry alone.
    auto* first = Probe::create(nullptr, "first");
    auto* second = Probe::create(nullptr, "second");
    first->onUpdate = [&] { director().replaceScene(sceneWith("fromFirst")); };
    second->onUpdate = [&] { director().replaceScene(sceneWith("fromSecond")); };
    running()->addChild(first);
    running()->addChild(second);
    first->scheduleUpdate();
    second->scheduleUpdate();
    steps(1);
    EXPECT_EQ(log.count("already pending"), 1);
    // The change asked for during the first step is looked at after a second one, since
    // replaceScene takes effect at a following step.
    steps(1);
    EXPECT_EQ(running()->getChildren()[0]->getName(), "fromFirst");
    EXPECT_EQ(journal, std::vector<std::string>{"fromFirst:enter"});
}

// The observer gets the count with the current step already included, so the first number is
// before + 1. A stopped director lets steps pass without counting them.
TEST_F(EngineTest, StepCountsFramesAndTellsTheObserver) {
    std::vector<unsigned long> seen;
    director().setStepObserver([&](unsigned long n) { seen.push_back(n); });
    const unsigned long before = director().getTotalFrames();
    steps(3);
    EXPECT_EQ(director().getTotalFrames(), before + 3);
    EXPECT_EQ(seen, (std::vector<unsigned long>{before + 1, before + 2, before + 3}));
    director().stopAnimation();
    steps(2);
    EXPECT_EQ(director().getTotalFrames(), before + 3);
}

TEST_F(EngineTest, SettingsKeepSensibleValues) {
    director().setAnimationInterval(1.f / 30.f);
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.f / 30.f);
    director().setAnimationInterval(0.f); // refused
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.f / 30.f);
    director().setContentScaleFactor(2.f);
    EXPECT_FLOAT_EQ(director().getContentScaleFactor(), 2.f);
    director().setDisplayStats(true);
    EXPECT_TRUE(director().isDisplayStats());
    director().drawFrame(); // no surface: nothing to do
}

TEST_F(EngineTest, ResetTearsTheSceneDown) {
    scene->addChild(Probe::create(&journal, "p"));
    const int alive = Probe::alive;
    // The fixture holds its own reference to the scene. It has to go first, or the tree would
    // outlive the director's reset and the probe would still count as alive.
    scene.reset();
    Director::reset();
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(Probe::alive, alive - 1);
    EXPECT_EQ(journal.back(), "p:exit");
}

} // namespace
