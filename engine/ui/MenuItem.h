#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* sender)>;

// A pressable node inside a Menu. Anchor (0.5, 0.5). It is hit by its content rectangle in
// its own space, so scale, rotation and parents count.
class MenuItem : public Node {
public:
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    // Called by the menu: pressed look on began, activate on release inside.
    virtual void selected();
    virtual void unselected();
    virtual void activate();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // World point inside the content rectangle.
    bool hitTest(const Vec2& worldPoint) const;
    const char* getTypeName() const override { return "MenuItem"; }

protected:
    MenuItem();
    bool initWithCallback(MenuCallback cb);
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

} // namespace eng
