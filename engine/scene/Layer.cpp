/*
 * Takes the design size once, during initialisation, so a later change of that size does not
 * resize the layer by itself.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Create.h"
#include "engine/scene/NodeServices.h"

namespace eng {

Layer* Layer::create() { return createInitialised(new Layer(), &Layer::init); }

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(NodeServices::currentDesignSize());
    return true;
}

} // namespace eng
