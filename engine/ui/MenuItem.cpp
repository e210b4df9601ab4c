/*
 * Keeps the pressed flag, the enabled flag and the callback of a pressable node, and tests points
 * against its content rectangle. Subclasses that override the state methods call these versions to
 * keep the flags right.
 */
#include "engine/ui/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace eng {

MenuItem::MenuItem() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

bool MenuItem::initWithCallback(MenuCallback cb) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    callback_ = std::move(cb);
    return true;
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The action may remove this item, its menu or its scene.
    RefPtr<MenuItem> keep(this);
    // A copy is called because the action may use setCallback on this item, which would replace
    // the function while it is running.
    MenuCallback cb = callback_;
    cb(this);
}

bool MenuItem::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.f, 0.f, size.width, size.height).containsPoint(local);
}

} // namespace eng
