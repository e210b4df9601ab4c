// Which changes ask for a new frame (Director::isRedrawNeeded) and which leave the last one
// standing: every change of how something on stage looks does, the same value set again, a
// wait, or a node off stage does not; drawing clears the request, the stats overlay keeps it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "engine/action/IntervalActions.h"
#include "engine/core/FadeTransition.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// A running scene holding a node, a sprite and a label, drawn into a small offscreen frame.
class Redraw : public EngineTest {
protected:
    // The order matters: the surface is set before anything is drawn, and the closing step and
    // draw use up the requests that building the scene made. Whatever is pending later then comes
    // from the test itself.
    void SetUp() override {
        EngineTest::SetUp();
        surface.reset(SdlOffscreenSurface::create(64, 96));
        ASSERT_TRUE(surface);
        director().setRenderSurface(surface.get());
        node = Node::create();
        node->setPosition(10, 10);
        scene->addChild(node);
        sprite = Sprite::create();
        scene->addChild(sprite);
        label = Label::createWithSystemFont("1/10", "Droid Sans", 15);
        scene->addChild(label);
        // No scene refers to this frame yet, so the fixture holds the reference until a case hands
        // it to the sprite.
        otherFrame = SpriteFrame::create(nullptr, Rect(0, 0, 4, 4), false, Vec2(), Size(4, 4));
        steps(1);
        drawn();
    }
    // The director lets go of the surface before it is destroyed, and the frame is released while
    // the engine is still up. The surface goes last, after the base class has taken the scene
    // down.
    void TearDown() override {
        director().setRenderSurface(nullptr);
        otherFrame.reset();
        EngineTest::TearDown();
        surface.reset();
    }
    // The fixture again from the start, for the next case of a table.
    void fresh() {
        // Tearing down first takes the old tree away; SetUp then points node, sprite and label at
        // new objects, so pointers copied before this call are dead.
        TearDown();
        SetUp();
    }
    // Draws the frame: afterwards nothing is pending.
    void drawn() {
        director().drawFrame();
        // A fatal assertion in a helper leaves the helper, not the test that called it; the test
        // is marked failed and runs on.
        ASSERT_FALSE(director().isRedrawNeeded());
    }

    std::unique_ptr<SdlOffscreenSurface> surface;
    // Plain pointers into the tree: the scene owns these nodes, and they are valid until TearDown.
    Node* node = nullptr;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    RefPtr<SpriteFrame> otherFrame;
};

// A named case of a table. The function runs after fresh() has rebuilt the fixture, which is why
// cases capture this and read the members when applied; a node pointer captured while the table is
// built would dangle.
struct Change {
    const char* what;
    std::function<void()> apply;
};

TEST_F(Redraw, EveryChangeOfWhatIsShownAsksForAFrame) {
    const Change changes[] = {
        {"position", [this] { node->setPosition(11, 10); }},
        {"anchor", [this] { node->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
        {"content size", [this] { node->setContentSize(Size(3, 3)); }},
        {"scale", [this] { node->setScale(2.f); }},
        {"scale y", [this] { node->setScaleY(0.5f); }},
        {"rotation", [this] { node->setRotation(30.f); }},
        {"visibility", [this] { node->setVisible(false); }},
        {"opacity", [this] { node->setOpacity(100); }},
        {"colour", [this] { node->setColor(Color3B(1, 2, 3)); }},
        {"z order", [this] { node->setLocalZOrder(5); }},
        {"a child added", [this] { node->addChild(Node::create()); }},
        {"a child removed", [this] { scene->removeChild(node); }},
        {"sprite frame", [this] { sprite->setSpriteFrame(otherFrame.get()); }},
        {"sprite flip", [this] { sprite->setFlippedX(true); }},
        {"label text", [this] { label->setString("2/10"); }},
        {"label colour", [this] { label->setTextColor(Color4B(255, 0, 0, 255)); }},
        {"label alignment", [this] { label->setHorizontalAlignment(TextHAlignment::Right); }},
        {"a moving action", [this] {
             // The draw between the two steps clears what starting the action asked for, so the
             // request checked afterwards can come from the movement alone.
             node->runAction(MoveBy::create(1.f, Vec2(30, 0)));
             steps(1); // an interval action starts from zero on its first step
             drawn();
             steps(1);
         }},
        {"a touch", [] {
             // This fixture adds no touch listener; the touch asks for a frame all the same.
             director().getTouchDispatcher()->touchBegan(0, Vec2(1, 1));
             director().getTouchDispatcher()->touchEnded(0, Vec2(1, 1));
         }},
        {"the view", [this] { view->setFrameSize(320.f, 480.f); }},
        {"a new scene", [] {
             // replaceScene leaves the change pending; the step makes it happen.
             director().replaceScene(Scene::create());
             steps(1);
         }},
    };
    for (const Change& c : changes) {
        fresh();
        c.apply();
        EXPECT_TRUE(director().isRedrawNeeded()) << c.what;
        // The second half of the rule: one draw has to use the request up, or a host that draws on
        // demand would draw without end.
        director().drawFrame();
        EXPECT_FALSE(director().isRedrawNeeded()) << c.what << ", drawn";
    }
}

// Setters must compare before they ask. These cases work because each value is the one already
// there: position and text from SetUp, the rest a new node's defaults or values read back.
TEST_F(Redraw, WhatChangesNothingOnScreenLeavesTheLastFrame) {
    const Change stills[] = {
        {"steps with nothing moving", [] { steps(30); }},
        {"the same position", [this] { node->setPosition(10, 10); }},
        {"the same scale, rotation, visibility, opacity, colour and z", [this] {
             node->setScale(1.f);
             node->setRotation(0.f);
             node->setVisible(true);
             node->setOpacity(255);
             node->setColor(Color3B::WHITE);
             node->setLocalZOrder(node->getLocalZOrder());
         }},
        {"the same text and colour", [this] {
             label->setString("1/10");
             label->setTextColor(label->getTextColor());
         }},
        {"a wait", [this] {
             // Five seconds are 300 steps, so after 20 the wait is still running. Drawing right
             // after runAction clears any request made by starting it.
             node->runAction(DelayTime::create(5.f));
             drawn();
             steps(20);
         }},
        {"a node off stage", [] {
             // Nothing but this reference keeps the node alive, as it has no parent. Its position,
             // child and opacity do change, but it belongs to no running scene, so no frame is
             // due.
             RefPtr<Node> off(Node::create());
             off->setPosition(50, 50);
             off->addChild(Node::create());
             off->setOpacity(10);
         }},
        {"a callback that sets what is there", [this] {
             // The callback runs on each of the ten steps and sets the position from SetUp again.
             // It copies the node pointer and is scheduled on that same node.
             Node* n = node;
             n->schedule([n](float) { n->setPosition(10, 10); }, 0.f, "again");
             steps(10);
         }},
    };
    for (const Change& c : stills) {
        fresh();
        c.apply();
        EXPECT_FALSE(director().isRedrawNeeded()) << c.what;
    }
}

// Five particles of a tenth of a second, emitted over the first three steps.
constexpr const char* kShortBurst =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>5</integer><key>particleLifespan</key><real>0.1</real>"
    "<key>duration</key><real>0.05</real><key>startParticleSize</key><real>4</real></dict></plist>";

// A life of 0.1 s is 6 steps, the lower bound. Emission takes about 3 steps more, so some 9
// requests are expected, and 12 leaves room for rounding while still catching a system that goes
// on asking after its last particle.
TEST_F(Redraw, ParticlesAskForFramesWhileAlive) {
    ParticleSystem* burst = ParticleSystem::createWithData(kShortBurst, std::strlen(kShortBurst), "burst.plist");
    scene->addChild(burst);
    burst->resetSystem();
    // Adding and starting the system may ask for a frame too; this draw keeps that out of the
    // count.
    drawn();
    int asked = 0;
    for (int i = 0; i < 30; ++i) {
        steps(1);
        if (director().isRedrawNeeded()) ++asked;
        director().drawFrame();
    }
    EXPECT_GE(asked, 6);  // at least one life of the last particle
    EXPECT_LE(asked, 12); // and nothing once they are gone
    EXPECT_EQ(burst->getParticleCount(), 0u);
}

// 0.2 s are 12 steps, and each is followed by a draw, so every one of them has to ask anew. The
// three steps after the loop have no draw between them and must ask for nothing.
TEST_F(Redraw, AFadeAsksForAFrameEveryStep) {
    director().replaceScene(FadeTransition::create(0.2f, Scene::create()));
    for (int i = 0; i < 12; ++i) {
        steps(1);
        EXPECT_TRUE(director().isRedrawNeeded()) << "fade step " << i;
        director().drawFrame();
    }
    steps(3);
    EXPECT_FALSE(director().isRedrawNeeded()) << "after the fade";
}

// The overlay leaves a request standing even straight after a draw. Once it is off, a single draw
// clears the request.
TEST_F(Redraw, TheStatsOverlayIsDrawnEveryFrame) {
    director().setDisplayStats(true);
    for (int i = 0; i < 3; ++i) {
        director().drawFrame();
        EXPECT_TRUE(director().isRedrawNeeded());
    }
    director().setDisplayStats(false);
    director().drawFrame();
    EXPECT_FALSE(director().isRedrawNeeded());
}

} // namespace
