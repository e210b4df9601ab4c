/*
 * Removes a node with clean-up, found by tag under a parent or handed over directly, and logs the
 * request even when there is nothing to remove.
 */
#include "game/common/ClearChild.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace yomineko {

void clearChild(eng::Node* parent, int tag) {
    eng::log("clear::%d", tag);
    if (eng::Node* child = parent->getChildByTag(tag)) {
        eng::log("remove");
        parent->removeChild(child, true);
    }
}

void clearHeldNode(eng::Node* held, int tag) {
    eng::log("clear::%d", tag);
    if (!held) return;
    eng::log("remove");
    held->removeFromParent(true);
}

} // namespace yomineko
