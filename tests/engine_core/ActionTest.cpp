// Interval and instant actions stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/action/Animation.h"
#include "engine/action/Easing.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

class ActionTest : public EngineTest {
protected:
    // Returns a node already in the scene, so its actions advance with steps(). Expected positions
    // in the tests count from (100, 100).
    Node* target() {
        Node* n = Node::create();
        n->setPosition(100.f, 100.f);
        scene->addChild(n);
        return n;
    }
};

// What a node looks like halfway and at the end of a one-second action from (100, 100).
struct StateCase {
    const char* what;
    // A factory rather than an action: the table is built when the tests are registered, and the
    // action itself is made inside the running test.
    std::function<Action*()> make;
    // Reduces the node to the single number that is compared, so one test body serves position,
    // scale, rotation and opacity.
    std::function<float(Node*)> read;
    float atHalf, atEnd;
};

// The fixture already has a base class, so the parameter comes in through WithParamInterface.
class ActionValues : public ActionTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ActionValues, HalfwayAndAtTheEnd) {
    const auto& c = GetParam();
    Node* n = target();
    // Together with the position these are the starting values behind the table: rotation 10 and
    // opacity 100, with scale left at its default.
    n->setRotation(10.f);
    n->setOpacity(100);
    n->runAction(c.make());
    steps(31); // first step shows the start; 30 more make half a second
    // The wide tolerance accepts whole-number opacities: FadeIn from 100 to 255 is at 177.5
    // halfway, so 177 and 178 both pass.
    EXPECT_NEAR(c.read(n), c.atHalf, 0.6f) << c.what << " halfway";
    steps(30);
    EXPECT_NEAR(c.read(n), c.atEnd, 1e-3f) << c.what << " at the end";
    // 61 steps have run by now, and a finished action must have been taken off the node as well.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.what;
}

float posX(Node* n) { return n->getPositionX(); }
float posY(Node* n) { return n->getPositionY(); }

// Halfway and end values follow from the start state. JumpBy with one hop: 100 + 10 of the rise +
// 50 of height = 160, then 120. RotateTo 350 from 10 turns by -20, so it passes 0 and ends at -10,
// not 350. EaseIn with rate 2 has covered 0.5 squared, a quarter of 100, giving 125. Repeat has
// finished two of its four moves of 10 halfway, giving 120. FadeIn starts from the current
// opacity, not from 0.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionValues,
    ::testing::Values(
        StateCase{"MoveTo", [] { return MoveTo::create(1.f, Vec2(200.f, 0.f)); }, posX, 150.f, 200.f},
        StateCase{"MoveBy", [] { return MoveBy::create(1.f, Vec2(-40.f, 10.f)); }, posX, 80.f, 60.f},
        StateCase{"JumpBy height at the top of one hop", [] { return JumpBy::create(1.f, Vec2(0, 20.f), 50.f, 1); },
                  posY, 160.f, 120.f},
        StateCase{"JumpBy two hops: back down halfway",
                  [] { return JumpBy::create(1.f, Vec2(0, 0), 50.f, 2); }, posY, 100.f, 100.f},
        StateCase{"JumpTo", [] { return JumpTo::create(1.f, Vec2(0.f, 0.f), 10.f, 3); }, posX, 50.f, 0.f},
        StateCase{"ScaleTo uniform", [] { return ScaleTo::create(1.f, 3.f); },
                  [](Node* n) { return n->getScaleY(); }, 2.f, 3.f},
        StateCase{"ScaleTo per axis", [] { return ScaleTo::create(1.f, 2.f, 0.f); },
                  [](Node* n) { return n->getScaleY(); }, 0.5f, 0.f},
        StateCase{"ScaleBy", [] { return ScaleBy::create(1.f, 4.f, 1.f); }, [](Node* n) { return n->getScaleX(); },
                  2.5f, 4.f},
        StateCase{"RotateTo the short way", [] { return RotateTo::create(1.f, 350.f); },
                  [](Node* n) { return n->getRotation(); }, 0.f, -10.f},
        StateCase{"RotateBy", [] { return RotateBy::create(1.f, 360.f); },
                  [](Node* n) { return n->getRotation(); }, 190.f, 370.f},
        StateCase{"FadeTo", [] { return FadeTo::create(1.f, 200); },
                  [](Node* n) { return static_cast<float>(n->getOpacity()); }, 150.f, 200.f},
        StateCase{"FadeIn", [] { return FadeIn::create(1.f); },
                  [](Node* n) { return static_cast<float>(n->getOpacity()); }, 177.5f, 255.f},
        StateCase{"FadeOut", [] { return FadeOut::create(1.f); },
                  [](Node* n) { return static_cast<float>(n->getOpacity()); }, 50.f, 0.f},
        StateCase{"Eased move", [] { return EaseIn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), 2.f); }, posX,
                  125.f, 200.f},
        StateCase{"Spawn", [] {
                      // The fade takes half the time of the move, so opacity is already 0 halfway
                      // and the sum read below is 150, then 200.
                      return Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), FadeTo::create(0.5f, 0));
                  },
                  [](Node* n) { return n->getPositionX() + n->getOpacity(); }, 150.f, 200.f},
        StateCase{"Repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(10.f, 0.f)), 4); }, posX, 120.f,
                  140.f}));

TEST_F(ActionTest, ZeroLengthActionCompletesInItsFirstFrame) {
    Node* n = target();
    n->runAction(MoveTo::create(0.f, Vec2(5.f, 6.f)));
    // For a longer action the first step only shows the start; with zero length it must already
    // reach the end and finish.
    steps(1);
    EXPECT_EQ(n->getPosition(), Vec2(5.f, 6.f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceOfZeroLengthStepsCompletesInOneFrame) {
    Node* n = target();
    std::vector<int> calls;
    // Five steps without duration, interval and instant ones mixed. None may cost a frame of its
    // own, and the two callbacks show that the order is kept.
    n->runAction(Sequence::create(CallFunc::create([&] { calls.push_back(1); }), MoveBy::create(0.f, Vec2(1.f, 0.f)),
                                  Hide::create(), DelayTime::create(0.f), CallFunc::create([&] { calls.push_back(2); })));
    steps(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPositionX(), 101.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceRunsStepsInTurnAndEachInstantOnce) {
    Node* n = target();
    int calls = 0;
    n->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++calls; }),
                                  MoveBy::create(0.5f, Vec2(0.f, 10.f))));
    // One starting step and 15 more make 0.25 s, half of the first move, hence x = 105 with y
    // untouched.
    steps(16);
    EXPECT_NEAR(n->getPositionX(), 105.f, 0.01f);
    EXPECT_EQ(n->getPositionY(), 100.f);
    EXPECT_EQ(calls, 0);
    // 31 steps reach 0.5 s: the first move ends and the callback fires in that same frame.
    steps(15);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(n->getPositionX(), 110.f, 0.01f);
    // Runs the second move to its end at 61 steps. The count staying at 1 shows that the callback
    // is not fired again.
    steps(30);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(n->getPositionY(), 110.f, 0.01f);
}

TEST_F(ActionTest, CallFuncNGetsTheNodeItRunsOn) {
    Node* n = target();
    Node* seen = nullptr;
    // The callback receives the node the action was run on, not one named at creation.
    n->runAction(CallFuncN::create([&](Node* who) { seen = who; }));
    steps(1);
    EXPECT_EQ(seen, n);
}

TEST_F(ActionTest, ShowHideAndRemoveSelf) {
    Node* n = target();
    // RemoveSelf takes the node out of its parent. This reference keeps it alive for the checks
    // that follow.
    RefPtr<Node> keep(n);
    // The delay lasts one frame, so the first step hides the node and the second ends the wait,
    // shows the node and removes it.
    n->runAction(Sequence::create(Hide::create(), DelayTime::create(1.f / 60.f), Show::create(), RemoveSelf::create()));
    steps(1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_NE(n->getParent(), nullptr);
    steps(1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getParent(), nullptr);
}

TEST_F(ActionTest, RepeatForeverKeepsGoing) {
    Node* n = target();
    n->runAction(RepeatForever::create(MoveBy::create(0.1f, Vec2(1.f, 0.f))));
    // 61 steps make one second, ten rounds of 0.1 s moving 1 each. The looser tolerance leaves
    // room for rounding where one round passes into the next.
    steps(1 + 60);
    EXPECT_NEAR(n->getPositionX(), 110.f, 0.05f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* n = target();
    int calls = 0;
    // The inner sequence takes no time, so repeating it until the frame's time was used up would
    // never end. One round a frame is the rule checked here.
    n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    steps(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionTest, MovesStackWhenRunTogether) {
    Node* n = target();
    // Both moves change the position of the same node over the same second. If either wrote an
    // absolute position from its own start, the other's share would be lost.
    n->runAction(MoveBy::create(1.f, Vec2(10.f, 0.f)));
    n->runAction(MoveBy::create(1.f, Vec2(0.f, 20.f)));
    steps(61);
    EXPECT_NEAR(n->getPositionX(), 110.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 120.f, 1e-3f);
}

TEST_F(ActionTest, ReverseUndoes) {
    Node* n = target();
    auto* move = MoveBy::create(0.5f, Vec2(30.f, -10.f));
    // The reversed action is made before the first has run, so it must come from the offset: (-30,
    // 10) for (30, -10).
    n->runAction(Sequence::create(move, move->reverse()));
    // Two halves of 0.5 s need 61 steps; the rest is slack.
    steps(70);
    EXPECT_NEAR(n->getPositionX(), 100.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 100.f, 1e-3f);
}

TEST_F(ActionTest, ClonesRunIndependently) {
    Node* a = target();
    Node* b = target();
    auto* move = MoveBy::create(0.5f, Vec2(10.f, 0.f));
    a->runAction(move);
    // The second node gets its own copy, made after the original was started. Both must cover the
    // full distance, so progress is not shared.
    b->runAction(move->clone());
    steps(40);
    EXPECT_NEAR(a->getPositionX(), 110.f, 1e-3f);
    EXPECT_NEAR(b->getPositionX(), 110.f, 1e-3f);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Node* n = target();
    Action* a = MoveBy::create(1.f, Vec2(10.f, 0.f));
    a->setTag(5);
    n->runAction(a);
    n->runAction(FadeOut::create(1.f));
    // Lookup gives back the very object that was run, and an unused tag gives null.
    EXPECT_EQ(n->getActionByTag(5), a);
    EXPECT_EQ(n->getActionByTag(6), nullptr);
    n->stopActionByTag(5);
    // Only the tagged move is gone; the fade without that tag keeps running until stopAllActions.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWait) {
    // With no parent to hold the node, the RefPtr keeps it alive until it joins the scene.
    RefPtr<Node> n(Node::create());
    n->runAction(MoveBy::create(0.1f, Vec2(10.f, 0.f)));
    // Longer than the whole action, yet the position must not change while the node is outside the
    // running scene.
    steps(20);
    EXPECT_EQ(n->getPositionX(), 0.f);
    scene->addChild(n.get());
    // One starting step and six of 1/60 s make 0.1 s: the action still has its full length and
    // does not catch up on the time it waited.
    steps(7);
    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-3f);
}

// Factories answer a missing part with null instead of an action that would fail later, during a
// step.
TEST_F(ActionTest, FactoriesRefuseEmptyArguments) {
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // One null among valid steps refuses the whole sequence; it is not skipped.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, Vec2()), static_cast<FiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseBounceOut::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

// Frames here carry only a name that matters, so a test can tell which one a sprite shows by
// comparing strings.
class AnimateTest : public ActionTest {
protected:
    SpriteFrame* frame(const std::string& name) {
        SpriteFrame* f = SpriteFrame::create(nullptr, Rect(0, 0, 10, 10), false, Vec2(), Size(10, 10));
        f->setName(name);
        return f;
    }
    std::string shown(Sprite* s) { return s->getSpriteFrame() ? s->getSpriteFrame()->getName() : ""; }
};

TEST_F(AnimateTest, ShowsFramesInTurnAndLoops) {
    Sprite* s = Sprite::createWithSpriteFrame(frame("start"));
    scene->addChild(s);
    // Two steps a frame, three frames and two loops make 12 steps.
    Animation* anim = Animation::create({frame("a"), frame("b"), frame("c")}, 2.f / 60.f, 2);
    s->runAction(Animate::create(anim));
    std::vector<std::string> seen;
    for (int i = 0; i < 14; ++i) {
        steps(1);
        seen.push_back(shown(s));
    }
    // "a" shows from the first step, so "start" is never seen. The last two entries are past the
    // end, where the final frame stays.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "b", "b", "c", "c", "a", "a", "b", "b", "c", "c", "c", "c"}));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
    // Each round uses a new sprite, so the frame left by the first cannot affect the second.
    for (bool restore : {false, true}) {
        Sprite* s = Sprite::createWithSpriteFrame(frame("start"));
        scene->addChild(s);
        Animation* anim = Animation::create({frame("a"), frame("b")}, 1.f / 60.f, 1);
        anim->setRestoreOriginalFrame(restore);
        s->runAction(Animate::create(anim));
        // Two frames of one step each are over well before five steps, so this reads the state
        // after the end.
        steps(5);
        EXPECT_EQ(shown(s), restore ? "start" : "b");
    }
}

TEST_F(AnimateTest, NonSpriteTargetIsLeftAlone) {
    Node* n = target();
    // The node is no Sprite and has no frame to set. The action must still run out its 0.1 s and
    // be removed, which ten steps cover.
    n->runAction(Animate::create(Animation::create({frame("a")}, 0.1f, 1)));
    steps(10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

} // namespace
