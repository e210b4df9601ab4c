#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace eng {

Scene* Scene::create() {
    Scene* s = new Scene();
    if (s->init()) return static_cast<Scene*>(s->autorelease());
    delete s;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

} // namespace eng
