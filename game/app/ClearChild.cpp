/*
 * Removes at most one child per call, the one getChildByTag returns; parent must not be null.
 */
#include "game/app/ClearChild.h"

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

} // namespace yomineko
