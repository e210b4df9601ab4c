/*
 * Wraps single items in menus of their own and ties touch and back-key handling to nodes. Because
 * each menu tracks its own touch, a finger held on one of these buttons does not make another
 * button's menu refuse a touch.
 */
#include "game/app/Buttons.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/ui/ImageMenuItem.h"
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

eng::ImageMenuItem* touchCatcher(const eng::Vec2& origin, const eng::Size& visible, eng::MenuCallback onTouch) {
    auto* catcher = eng::ImageMenuItem::create("", "", std::move(onTouch));
    // Items are hit by their content rectangle, so this size is what makes the whole visible area
    // respond.
    catcher->setContentSize(visible);
    // The anchor is the middle: origin (0, 40) with size 320 by 400 gives (160, 240).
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

} // namespace yomineko
