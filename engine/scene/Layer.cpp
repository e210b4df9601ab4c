#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace eng {

Layer* Layer::create() {
    Layer* l = new Layer();
    if (l->init()) return static_cast<Layer*>(l->autorelease());
    delete l;
    return nullptr;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

} // namespace eng
