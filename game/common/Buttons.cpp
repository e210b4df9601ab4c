/*
 * Builds the touch controls that screens and overlays share: menus that hold one button,
 * pill-shaped text buttons, and listeners for the back key and for blocking touches. The listeners
 * are registered with an owner node, whose place in the scene decides their turn. A pill button is
 * a label with its rectangle as a child, and scalePillButton and pillOf rely on that structure.
 */
#include "game/common/Buttons.h"

#include <algorithm>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/ImageMenuItem.h"
#include "engine/ui/LabelMenuItem.h"
#include "engine/ui/Menu.h"

namespace yomineko {

eng::Menu* menuWith(eng::MenuItem* item) {
    auto* menu = eng::Menu::create(item);
    menu->setPosition(eng::Vec2::ZERO);
    return menu;
}

eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z) {
    eng::Menu* menu = menuWith(item);
    parent->addChild(menu, z);
    return menu;
}

eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z, int tag) {
    eng::Menu* menu = menuWith(item);
    parent->addChild(menu, z, tag);
    return menu;
}

// The position is the middle of the area: an origin of (0, 0) and a size of 320 x 480 put it at
// (160, 240).
eng::ImageMenuItem* touchCatcher(const eng::Vec2& origin, const eng::Size& visible, eng::MenuCallback onTouch) {
    auto* catcher = eng::ImageMenuItem::create("", "", std::move(onTouch));
    catcher->setContentSize(visible);
    catcher->setPosition(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f);
    return catcher;
}

void onBackKey(eng::Node* owner, std::function<void()> onBack) {
    auto* listener = eng::TouchListener::create();
    listener->onBack = [onBack = std::move(onBack)] {
        onBack();
        return true;
    };
    eng::Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, owner);
}

void swallowTouchesBelow(eng::Node* owner) {
    auto* blocker = eng::TouchListener::create();
    blocker->setSwallowTouches(true);
    // Returning true claims each touch, and with swallowing on, a claimed touch goes no further
    // down.
    blocker->onTouchBegan = [](eng::Touch*) { return true; };
    eng::Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(blocker, owner);
}

void addDimBackdrop(eng::Node* owner, const eng::Color4B& colour) {
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    auto* dim = eng::ColorLayer::create(colour, v.width, v.height);
    // The visible area need not begin at (0, 0), so the layer starts at its origin.
    dim->setPosition(director.getVisibleOrigin());
    owner->addChild(dim, 0);
    swallowTouchesBelow(owner);
}

eng::LabelMenuItem* pillButton(eng::Label* label, const eng::Color4B& back, float padding, eng::MenuCallback onTap,
                               float minWidth, float minHeight) {
    const eng::Size ls = label->getContentSize();
    // A 60 x 20 label with padding 8 and no minimum gives a 76 x 36 rectangle, placed at (-8, -8)
    // from the label's corner. The touch box becomes 76 x 44 and the label sits at (8, 12) in it.
    const float w = std::max(minWidth, ls.width + 2 * padding), h = std::max(minHeight, ls.height + 2 * padding);
    auto* pill = eng::ColorLayer::create(back, w, h);
    pill->setPosition((ls.width - w) / 2, (ls.height - h) / 2);
    // pillOf finds the rectangle by this name, so the two must change together.
    pill->setName("pill");
    // The negative z draws the rectangle behind the label's own text.
    label->addChild(pill, -1);
    auto* item = eng::LabelMenuItem::create(label, std::move(onTap));
    const eng::Size box(std::max(w, kSmallestTouch), std::max(h, kSmallestTouch));
    item->setContentSize(box);
    label->setPosition((box.width - ls.width) / 2, (box.height - ls.height) / 2);
    return item;
}

void scalePillButton(eng::LabelMenuItem* button, float scale) {
    // A scale of 0 or less is refused, as the box below divides by it.
    if (!button || !button->getLabel() || scale <= 0) return;
    button->setScale(scale);
    eng::Label* label = button->getLabel();
    const eng::Size ls = label->getContentSize();
    const eng::Size old = button->getContentSize();
    // At scale 0.5 a 76 x 44 box grows to 88 x 88, which shows as 44 x 44. The box never shrinks,
    // so a later call with a larger scale keeps the margin already grown.
    const eng::Size box(std::max(old.width, kSmallestTouch / scale), std::max(old.height, kSmallestTouch / scale));
    button->setContentSize(box);
    label->setPosition((box.width - ls.width) / 2, (box.height - ls.height) / 2);
}

eng::Node* pillOf(eng::LabelMenuItem* button) {
    if (!button || !button->getLabel()) return nullptr;
    for (eng::Node* child : button->getLabel()->getChildren())
        if (child->getName() == "pill") return child;
    return nullptr;
}

} // namespace yomineko
