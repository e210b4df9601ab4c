/*
 * Builds a screen's root node, anchored at the bottom left and sized to the design size read once,
 * in init.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Create.h"
#include "engine/scene/NodeServices.h"

namespace eng {

Scene* Scene::create() { return createInitialised(new Scene(), &Scene::init); }

Scene* Scene::createWith(Node* content) {
    // Checked first, so null content creates no scene.
    if (!content) return nullptr;
    Scene* scene = create();
    if (scene) scene->addChild(content);
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(NodeServices::currentDesignSize());
    return true;
}

} // namespace eng
