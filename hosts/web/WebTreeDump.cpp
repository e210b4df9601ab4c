#include "hosts/web/WebTreeDump.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/platform/UserStore.h"
#include "engine/scene/Scene.h"
#include "hosts/common/NodeTree.h"
#include "hosts/common/SceneStarter.h"

namespace yomineko::web {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string text(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

} // namespace

std::string treeDumpJson() {
    const eng::Director& director = eng::Director::getInstance();
    ordered_json j;
    const eng::Vec2 o = director.getVisibleOrigin();
    const eng::Size v = director.getVisibleSize();
    j["visibleOrigin"] = {host::tidy(o.x), host::tidy(o.y)};
    j["visibleSize"] = {host::tidy(v.width), host::tidy(v.height)};
    eng::Scene* scene = director.getRunningScene();
    j["scene"] = scene ? host::sceneName(scene) : "";
    j["root"] = scene ? host::nodeTreeJson(scene) : ordered_json(nullptr);
    return text(j);
}

std::string storeDumpJson() {
    ordered_json j = ordered_json::object();
    for (const auto& [key, value] : eng::UserStore::getInstance().all())
        std::visit([&j, &k = key](const auto& v) { j[k] = v; }, value);
    return text(j);
}

} // namespace yomineko::web
