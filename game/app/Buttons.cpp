/*
 * Puts single menu items into menus of their own and builds a button covering a whole area. In
 * addButton the z and tag go to the new menu, not to the item inside it.
 */
#include "game/app/Buttons.h"

#include <utility>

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
    // Empty names create no sprites and leave the size unset, so it is given by hand next.
    auto* catcher = eng::ImageMenuItem::create("", "", std::move(onTouch));
    catcher->setContentSize(visible);
    // The item is anchored at its middle, so it is placed by its centre: origin (0, 40) with size
    // 320 by 400 gives (160, 240).
    catcher->setPosition(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f);
    return catcher;
}

} // namespace yomineko
