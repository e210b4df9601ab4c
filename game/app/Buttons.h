#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/ui/MenuItem.h"

namespace eng {
class ImageMenuItem;
class Menu;
class Node;
} // namespace eng

namespace yomineko {

// A new autoreleased menu at (0,0) holding only item, so that the item's own position
// places it on the screen.
eng::Menu* menuWith(eng::MenuItem* item);

// Adds item to parent in a menu of its own (menuWith) at z, with tag when given; returns
// that menu (owned by parent).
eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z);
eng::Menu* addButton(eng::Node* parent, eng::MenuItem* item, int z, int tag);

// An invisible autoreleased button over the visible area (origin and size in points),
// centred on it: added above a screen's buttons it takes every touch and calls onTouch.
eng::ImageMenuItem* touchCatcher(const eng::Vec2& origin, const eng::Size& visible, eng::MenuCallback onTouch);

// Makes the back key (Escape, the phone's back button) do onBack while owner is on screen;
// overlays added above owner hear it first. The listener lives as long as owner.
void onBackKey(eng::Node* owner, std::function<void()> onBack);

} // namespace yomineko
