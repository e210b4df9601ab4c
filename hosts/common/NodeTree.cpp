/*
 * Dumps a scene as nested JSON by walking it depth first, each node's object holding those of its
 * children. The keys keep the order of the assignments, as ordered_json preserves insertion order,
 * so moving a line changes the dump. Fractional values go through one rounding step, while whole
 * numbers and flags are stored as the node returns them.
 */
#include "hosts/common/NodeTree.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "hosts/common/SceneStarter.h"

using nlohmann::ordered_json;

namespace yomineko::host {

// For example -0.00004 scales to -0.4 and rounds to -0.0, which equals 0.0 and so comes back as
// plain 0.0.
double tidy(float v) {
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r; // no "-0.0"
}

// The node must not be null, as it is dereferenced at once; runningSceneJson tests for that before
// calling.
ordered_json nodeTreeJson(const eng::Node* node) {
    ordered_json j;
    j["type"] = host::className(node, typeid(*node));
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    std::string picture = node->getPictureName();
    j["picture"] = picture.empty() ? ordered_json(nullptr) : ordered_json(picture);
    auto* label = dynamic_cast<const eng::Label*>(node);
    // A label without text gives "", so null marks a node that is no label.
    j["text"] = label ? ordered_json(label->getString()) : ordered_json(nullptr);
    j["position"] = {tidy(node->getPositionX()), tidy(node->getPositionY())};
    j["anchor"] = {tidy(node->getAnchorPoint().x), tidy(node->getAnchorPoint().y)};
    j["size"] = {tidy(node->getContentSize().width), tidy(node->getContentSize().height)};
    j["scale"] = {tidy(node->getScaleX()), tidy(node->getScaleY())};
    j["rotation"] = tidy(node->getRotation());
    j["opacity"] = node->getOpacity();
    j["visible"] = node->isVisible();
    j["color"] = {node->getColor().r, node->getColor().g, node->getColor().b};
    eng::AffineTransform world = node->getNodeToWorldTransform();
    const eng::Size& s = node->getContentSize();
    // All four corners are needed because a rotation can make any of them the extreme one: a
    // 100x50 node turned by 90 degrees spans 50x100.
    eng::Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                            world.apply({0, s.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const eng::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    j["bounds"] = {tidy(minX), tidy(minY), tidy(maxX), tidy(maxY)};
    j["actions"] = node->getNumberOfRunningActions();
    ordered_json children = ordered_json::array();
    for (const eng::Node* child : node->getChildren()) children.push_back(nodeTreeJson(child));
    j["children"] = std::move(children);
    return j;
}

ordered_json runningSceneJson() {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    return scene ? nodeTreeJson(scene) : ordered_json(nullptr);
}

} // namespace yomineko::host
