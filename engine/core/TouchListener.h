#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace eng {

class Node;
class Touch;

// One-by-one touch listener. A listener whose onTouchBegan returns true takes the touch:
// it gets moved/ended/cancelled for it, and with swallowTouches no listener below hears it.
class TouchListener : public Ref {
public:
    static TouchListener* create();

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    // The back key (Escape on the desktop, the phone's back button): true when handled, which
    // ends its way down; listeners without it are passed over.
    std::function<bool()> onBack;

    void setSwallowTouches(bool v) { swallow_ = v; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool v) { enabled_ = v; }
    bool isEnabled() const { return enabled_; }

protected:
    TouchListener() = default;
private:
    bool swallow_ = false;
    bool enabled_ = true;
};

} // namespace eng
