/*
 * Sizes a node to the window and anchors it bottom left; Node::init() runs first and its failure
 * stops set-up.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Create.h"
#include "engine/core/Director.h"

namespace eng {

Layer* Layer::create() { return createInitialised(new Layer(), &Layer::init); }

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

} // namespace eng
