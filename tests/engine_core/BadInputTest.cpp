// Bad input never crashes, leaks or corrupts the tree.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/FadeTransition.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

// Adds a log sink in memory to the engine fixture, so a test can check what was logged as well as
// the state of the tree.
class BadInput : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::addSink(logSink);
    }
    void TearDown() override {
        // The sink goes before the base class resets the director, so nothing logged by that reset
        // reaches it.
        Log::removeSink(logSink);
        EngineTest::TearDown();
    }
    std::shared_ptr<MemoryLogSink> logSink = std::make_shared<MemoryLogSink>();
};

TEST_F(BadInput, RemovingAChildThatIsNotThereIsLoggedAndHarmless) {
    Node* a = Node::create();
    Node* stranger = Node::create();
    scene->addChild(a);
    scene->removeChild(stranger);
    scene->removeChild(nullptr);
    // Asks in the wrong direction: the scene is the parent of `a`, not its child.
    a->removeChild(scene.get());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(logSink->contains("not a child"));
}

TEST_F(BadInput, MissingTagIsNullAndRemovingItIsHarmless) {
    EXPECT_EQ(scene->getChildByTag(12345), nullptr);
    scene->removeChildByTag(12345);
    EXPECT_TRUE(logSink->contains("12345"));
}

// Of the seven calls two are accepted, `a` under the scene and `b` under `a`. The others offer a
// duplicate, a node that already has a parent, a node to itself, an ancestor to its descendant,
// and null.
TEST_F(BadInput, AddingTwiceOrUnderItselfIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(a);
    b->addChild(a);
    a->addChild(a);
    a->addChild(b);
    b->addChild(scene.get());
    scene->addChild(nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(a->getParent(), scene.get());
    EXPECT_EQ(b->getParent(), a);
}

TEST_F(BadInput, ActionsOnARemovedNodeDoNothingAndLeakNothing) {
    const int alive = Probe::alive;
    {
        Probe* p = Probe::create(&journal, "p");
        scene->addChild(p);
        // Keeps the probe alive after its removal, so the actions below are given to a valid node
        // that is off the stage.
        RefPtr<Probe> keep(p);
        p->removeFromParent();
        p->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
        p->runAction(nullptr);
        steps(10);
        // Ten steps of 1/60 s outlast the 0.1 s move, so an action that did run would have left x
        // at 10.
        EXPECT_EQ(p->getPositionX(), 0.f);
    }
    steps(1);
    EXPECT_EQ(Probe::alive, alive);
}

TEST_F(BadInput, CallbackRemovingItsOwnNode) {
    const int alive = Probe::alive;
    Probe* p = Probe::create(&journal, "p");
    scene->addChild(p);
    // The timer belongs to the node that its own callback removes.
    p->scheduleOnce([p](float) { p->removeFromParent(); }, 0.f, "bye");
    p->schedule(&Probe::tick, 0.f); // also due this frame, must not fire after removal
    p->scheduleUpdate();
    // A second way out, through an action. Whichever removal comes first, the scene must end up
    // empty and the probe freed.
    p->onUpdate = [p] { p->runAction(RemoveSelf::create()); };
    steps(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Probe::alive, alive);
}

TEST_F(BadInput, ActionRemovingItsNodeMidSequence) {
    const int alive = Probe::alive;
    Probe* p = Probe::create(&journal, "p");
    scene->addChild(p);
    int after = 0;
    p->runAction(Sequence::create(MoveBy::create(0.05f, Vec2(1, 0)), RemoveSelf::create(),
                                  CallFunc::create([&] { ++after; })));
    // This action has no end of its own, so the live count returns to its old value only if
    // removing the node also lets go of the rotation.
    p->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    steps(10);
    EXPECT_EQ(after, 0); // the clean-up stopped the rest of the sequence
    EXPECT_EQ(Probe::alive, alive);
}

TEST_F(BadInput, CallbackRemovingItsScene) {
    Probe* p = Probe::create(&journal, "p");
    scene->addChild(p);
    p->scheduleOnce([](float) { Director::getInstance().getRunningScene()->removeAllChildren(); }, 0.f, "a");
    p->runAction(CallFunc::create([] { Director::getInstance().replaceScene(Scene::create()); }));
    steps(3);
    EXPECT_NE(running(), scene.get());
    // The fixture still holds a reference to the replaced scene, so reading it here is valid.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(BadInput, ReplacingWithinAFadeFromInsideCallbacks) {
    for (int round = 0; round < 3; ++round) {
        Scene* next = Scene::create();
        Probe* p = Probe::create(&journal, "p");
        next->addChild(p);
        // Due every two steps, while the outer fade lasts twelve. The seven steps below therefore
        // replace a fade that is still running, from inside the scene it is bringing in.
        p->schedule([](float) { Director::getInstance().replaceScene(FadeTransition::create(0.1f, Scene::create())); },
                    2.f / 60.f, "again");
        director().replaceScene(FadeTransition::create(0.2f, next));
        steps(7);
    }
    steps(60);
    EXPECT_NE(running(), nullptr);
    EXPECT_EQ(FadeTransition::create(1.f, nullptr), nullptr);
}

TEST_F(BadInput, SchedulingInsideCallbacksOfManyKinds) {
    Probe* p = Probe::create(&journal, "p");
    scene->addChild(p);
    int n = 0;
    p->scheduleUpdate();
    p->onUpdate = [&] {
        p->scheduleOnce([&](float) { ++n; }, 0.f, "u");
        p->unscheduleUpdate();
    };
    p->runAction(CallFunc::create([&] { p->schedule([&](float) { ++n; }, 0.f, "a"); }));
    steps(3);
    // A lower bound: "u" adds one and "a" adds one per step. Even if "a" first fires on the step
    // after it was added, three steps give 1 + 2 = 3.
    EXPECT_GE(n, 3);
    // Ends the repeating timer, which holds `n` by reference, before `n` goes out of scope.
    p->removeFromParent();
    steps(2);
}

TEST_F(BadInput, NullSceneAndFactoryArgumentsAreRefused) {
    director().replaceScene(nullptr);
    director().runWithScene(nullptr);
    // A scene change takes effect at the next step, so without this step the check would pass even
    // if null had been accepted.
    steps(1);
    EXPECT_EQ(running(), scene.get());
}

} // namespace
