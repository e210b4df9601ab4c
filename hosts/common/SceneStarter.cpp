/*
 * Links scenes and names in both directions: a route name becomes a factory, and a live scene
 * gives back its class name through its runtime type.
 */
#include "hosts/common/SceneStarter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/Scene.h"
#include "game/common/Routes.h"

namespace yomineko::host {

SceneFactory sceneFactoryByName(const std::string& name) {
    if (routes::SceneMaker make = routes::byName(name)) return make;
    return {};
}

std::string className(const void*, const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string sceneName(const eng::Scene* scene) {
    if (!scene) return "";
    std::string own = className(scene, typeid(*scene));
    // A plain eng::Scene holding a MainScene layer reports "MainScene"; without children it
    // reports "Scene".
    if (own != "Scene" || scene->getChildren().empty()) return own;
    const eng::Node* first = scene->getChildren().front();
    return className(first, typeid(*first));
}

} // namespace yomineko::host
