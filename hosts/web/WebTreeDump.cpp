#include "hosts/web/WebTreeDump.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/platform/UserStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "hosts/common/SceneStarter.h"

namespace yomineko::web {

namespace {

using ordered_json = nlohmann::ordered_json;

double tidy(float v) {
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}

ordered_json nodeJson(const eng::Node* node) {
    ordered_json j;
    j["type"] = host::className(node, typeid(*node));
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    std::string picture = node->getPictureName();
    j["picture"] = picture.empty() ? ordered_json(nullptr) : ordered_json(picture);
    auto* label = dynamic_cast<const eng::Label*>(node);
    j["text"] = label ? ordered_json(label->getString()) : ordered_json(nullptr);
    j["position"] = {tidy(node->getPositionX()), tidy(node->getPositionY())};
    j["anchor"] = {tidy(node->getAnchorPoint().x), tidy(node->getAnchorPoint().y)};
    j["size"] = {tidy(node->getContentSize().width), tidy(node->getContentSize().height)};
    j["scale"] = {tidy(node->getScaleX()), tidy(node->getScaleY())};
    j["rotation"] = tidy(node->getRotation());
    j["opacity"] = node->getOpacity();
    j["visible"] = node->isVisible();
    j["color"] = {node->getColor().r, node->getColor().g, node->getColor().b};
    const eng::AffineTransform world = node->getNodeToWorldTransform();
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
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
    for (const eng::Node* child : node->getChildren()) children.push_back(nodeJson(child));
    j["children"] = std::move(children);
    return j;
}

std::string text(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

} // namespace

std::string treeDumpJson() {
    const eng::Director& director = eng::Director::getInstance();
    ordered_json j;
    const eng::Vec2 o = director.getVisibleOrigin();
    const eng::Size v = director.getVisibleSize();
    j["visibleOrigin"] = {tidy(o.x), tidy(o.y)};
    j["visibleSize"] = {tidy(v.width), tidy(v.height)};
    eng::Scene* scene = director.getRunningScene();
    j["scene"] = scene ? host::sceneName(scene) : "";
    j["root"] = scene ? nodeJson(scene) : ordered_json(nullptr);
    return text(j);
}

std::string storeDumpJson() {
    ordered_json j = ordered_json::object();
    for (const auto& [key, value] : eng::UserStore::getInstance().all())
        std::visit([&j, &k = key](const auto& v) { j[k] = v; }, value);
    return text(j);
}

} // namespace yomineko::web
