/*
 * Builds the page's JSON dumps from the director's running scene and the progress store, reading
 * both afresh on each call. Both go through one serializer, so they share its handling of bad
 * text.
 */
#include "hosts/web/WebTreeDump.h"

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/common/NodeTree.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/common/StoreDump.h"

namespace yomineko::web {

namespace {

using ordered_json = nlohmann::ordered_json;
using host::tidy;

// The -1 keeps the output on one line; the default error handler would throw on invalid UTF-8.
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
    // With no running scene the name is an empty string, so the key is still present.
    j["scene"] = scene ? host::sceneName(scene) : "";
    j["root"] = host::runningSceneJson();
    return text(j);
}

std::string storeDumpJson() { return text(host::storeJson()); }

} // namespace yomineko::web
