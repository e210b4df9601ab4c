// Menus: pressed look, release inside/outside, catchers, swallowing, transformed items.
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageMenuItem.h"
#include "engine/ui/LabelMenuItem.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Feeds touches straight into the dispatcher, in design points, and reads the outcome from the
// journal.
class MenuTest : public EngineTest {
protected:
    // A 40 x 20 invisible-picture button at `pos`, tagged, whose action journals its tag.
    ImageMenuItem* button(Vec2 pos, int tag) {
        auto* item = ImageMenuItem::create("", "", [this](MenuItem* sender) {
            journal.push_back("pressed " + std::to_string(sender->getTag()));
        });
        // Without a picture the item has no size of its own. It is centred on its position, so at
        // (100, 100) it covers x 80 to 120 and y 90 to 110; the touch points in the tests rely on
        // this.
        item->setContentSize(Size(40.f, 20.f));
        item->setPosition(pos);
        item->setTag(tag);
        return item;
    }
    Menu* menuOf(std::vector<MenuItem*> items, Node* parent = nullptr, int z = 0) {
        Menu* m = Menu::createWithItems(items);
        // Puts the menu's origin on its parent's, so item positions can be read as positions in
        // the parent.
        m->setPosition(Vec2::ZERO);
        (parent ? parent : scene.get())->addChild(m, z);
        return m;
    }
    TouchDispatcher& touches() { return *director().getTouchDispatcher(); }
    // Each press uses touch id 1, so release it before pressing again.
    void press(Vec2 p) { touches().touchBegan(1, p); }
    void release(Vec2 p) { touches().touchEnded(1, p); }
    void tap(Vec2 p) {
        press(p);
        release(p);
    }
};

TEST_F(MenuTest, PressedLookOnBeganActionOnReleaseInside) {
    ImageMenuItem* item = button({100, 100}, 3);
    menuOf({item});
    press({105, 102});
    EXPECT_TRUE(item->isSelected());
    // The press changes the look; the action waits for the release.
    EXPECT_TRUE(journal.empty());
    // Another point than the press but still within the item, which is enough to trigger it.
    release({110, 95});
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(journal, std::vector<std::string>{"pressed 3"});
}

TEST_F(MenuTest, ReleaseOutsideDoesNothing) {
    ImageMenuItem* item = button({100, 100}, 3);
    menuOf({item});
    press({100, 100});
    touches().touchMoved(1, {200, 200});
    // The pressed look goes as soon as the finger slides off, before the release.
    EXPECT_FALSE(item->isSelected());
    release({200, 200});
    EXPECT_TRUE(journal.empty());
    // Pressing outside and releasing inside does nothing either.
    press({200, 200});
    // The item didn't take this touch when it began, so ending it inside has no effect.
    release({100, 100});
    EXPECT_TRUE(journal.empty());
}

TEST_F(MenuTest, PicturesSwapWhenPressed) {
    // Neither the picture files nor an action exist here, yet the item must be made, swap its
    // pictures and survive a release.
    auto* item = ImageMenuItem::create("missing_normal.png", "missing_pressed.png", nullptr);
    ASSERT_NE(item, nullptr);
    item->setContentSize(Size(40, 40));
    item->setPosition(50, 50);
    menuOf({item});
    EXPECT_EQ(item->getNormalImageName(), "missing_normal.png");
    ASSERT_NE(item->getNormalImage(), nullptr);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    press({50, 50});
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    release({50, 50});
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, EmptyNamesMakeAnInvisibleCatcher) {
    auto* catcher = ImageMenuItem::create("", "", [this](MenuItem*) { journal.push_back("caught"); });
    EXPECT_EQ(catcher->getNormalImage(), nullptr);
    // No picture node is made at all, so nothing is drawn while the area still takes touches.
    EXPECT_EQ(catcher->getChildrenCount(), 0u);
    catcher->setContentSize(director().getVisibleSize());
    catcher->setPosition(160, 240);
    menuOf({catcher});
    // Close to a corner, to show that the catcher reaches the edges of the 320 x 480 area.
    tap({3, 470});
    EXPECT_EQ(journal, std::vector<std::string>{"caught"});
}

TEST_F(MenuTest, MenuSwallowsWhatItTakesAndLetsTheRestThrough) {
    int below = 0;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) {
        ++below;
        return true;
    };
    // At this priority the listener comes after the menu, so it sees just what the menu lets pass.
    touches().addListenerWithFixedPriority(l, 1);
    menuOf({button({100, 100}, 1)});
    tap({100, 100});
    EXPECT_EQ(below, 0);
    // Far from the button, so the menu leaves this touch to the listener.
    tap({300, 10});
    EXPECT_EQ(below, 1);
}

TEST_F(MenuTest, TopmostItemAndMenuWin) {
    menuOf({button({100, 100}, 1), button({110, 100}, 2)});
    tap({108, 100}); // both cover it: the later one is drawn on top
    Layer* overlay = Layer::create();
    scene->addChild(overlay, 10);
    // Item 2 spans x 90 to 130 and so also covers the next tap; the overlay's z order of 10 must
    // beat it.
    menuOf({button({100, 100}, 9)}, overlay);
    tap({100, 100});
    EXPECT_EQ(journal, (std::vector<std::string>{"pressed 2", "pressed 9"}));
}

// One tap on a 40 x 20 button at (100, 100) under the given transform, and whether it should count
// as a press.
struct TransformedCase {
    const char* what;
    float scale, rotation;
    Vec2 parentPos;
    Vec2 touch;
    bool hit;
};

class TransformedItems : public MenuTest, public ::testing::WithParamInterface<TransformedCase> {};

TEST_P(TransformedItems, AreHitWhereTheyAreDrawn) {
    const auto& c = GetParam();
    // Item, menu and holder form a chain, so a hit test has to apply the transform of each level.
    Node* holder = Node::create();
    holder->setPosition(c.parentPos);
    scene->addChild(holder);
    ImageMenuItem* item = button({100, 100}, 1);
    item->setScale(c.scale);
    item->setRotation(c.rotation);
    menuOf({item}, holder);
    tap(c.touch);
    EXPECT_EQ(journal.size(), c.hit ? 1u : 0u) << c.what;
}

// Hits and misses are paired to catch a transform that is ignored. Scale 2 widens the button to x
// 60 to 140, so 139 hits; scale 0.5 narrows it to 90 to 110, so 115 misses. A quarter turn makes
// it 20 wide and 40 high: (100, 118) hits and (118, 100) no longer does. A holder at (50, 50)
// moves the centre to (150, 150).
INSTANTIATE_TEST_SUITE_P(Menus, TransformedItems,
                         ::testing::Values(TransformedCase{"plain", 1, 0, {0, 0}, {119, 109}, true},
                                           TransformedCase{"scaled up", 2, 0, {0, 0}, {139, 100}, true},
                                           TransformedCase{"scaled down", 0.5f, 0, {0, 0}, {115, 100}, false},
                                           TransformedCase{"rotated", 1, 90, {0, 0}, {100, 118}, true},
                                           TransformedCase{"rotated, old width", 1, 90, {0, 0}, {118, 100}, false},
                                           TransformedCase{"nested and moved", 1, 0, {50, 50}, {150, 150}, true},
                                           TransformedCase{"nested, old place", 1, 0, {50, 50}, {100, 100}, false}));

// Each block turns off one thing, taps, and turns it back on, so every tap tests a single cause.
// The final tap shows that the item works again and that the silence came from the switches.
TEST_F(MenuTest, InvisibleDisabledOrStoppedMenusIgnoreTouches) {
    ImageMenuItem* item = button({100, 100}, 1);
    Menu* m = menuOf({item});
    m->setEnabled(false);
    tap({100, 100});
    m->setEnabled(true);
    item->setEnabled(false);
    tap({100, 100});
    item->setEnabled(true);
    item->setVisible(false);
    tap({100, 100});
    item->setVisible(true);
    m->setVisible(false);
    tap({100, 100});
    m->setVisible(true);
    EXPECT_TRUE(journal.empty());
    tap({100, 100});
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(MenuTest, ActionMayRemoveItsOwnMenu) {
    Layer* dialog = Layer::create();
    scene->addChild(dialog);
    // The action takes down the dialog that holds the menu and the item while the menu is still
    // handling the release.
    auto* close = ImageMenuItem::create("", "", [dialog](MenuItem*) { dialog->removeFromParent(); });
    close->setContentSize(Size(40, 40));
    close->setPosition(50, 50);
    menuOf({close}, dialog);
    tap({50, 50});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Nothing may answer any more: a listener left registered would run the action again with a
    // dialog that is gone.
    tap({50, 50});
}

TEST_F(MenuTest, LabelItemGrowsWhilePressed) {
    Label* label = Label::createWithSystemFont("OK", "sans", 20);
    ASSERT_NE(label, nullptr);
    auto* item = LabelMenuItem::create(label, [this](MenuItem*) { journal.push_back("ok"); });
    ASSERT_NE(item, nullptr);
    // A fixed size keeps the touch area independent of how the font measures the text.
    item->setContentSize(Size(60, 30));
    item->setPosition(160, 240);
    menuOf({item});
    press({160, 240});
    // A label has no second picture, so growing is its pressed look; the release must bring the
    // scale back to 1.
    EXPECT_GT(item->getScale(), 1.f);
    release({160, 240});
    EXPECT_FLOAT_EQ(item->getScale(), 1.f);
    EXPECT_EQ(journal, std::vector<std::string>{"ok"});
}

TEST_F(MenuTest, MenuLeavingTheStageLetsThePressedItemGo) {
    ImageMenuItem* item = button({100, 100}, 1);
    Menu* m = menuOf({item});
    // Keeps the menu and its item alive off the stage, so the item can still be read below.
    RefPtr<Menu> keep(m);
    press({100, 100});
    m->removeFromParent();
    EXPECT_FALSE(item->isSelected());
    // Ends the touch that the menu had taken before it left; the action must not run for it.
    release({100, 100});
    EXPECT_TRUE(journal.empty());
}

} // namespace
