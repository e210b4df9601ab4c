#include "hosts/common/SceneStarter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h" // MenuScene.h's inline cloud accessors need the whole type

#if __has_include("game/title/MainScene.h")
#include "game/title/MainScene.h"
#define YK_HAVE_MAIN_SCENE 1
#endif
#if __has_include("game/menu/MenuScene.h")
#include "game/menu/MenuScene.h"
#define YK_HAVE_MENU_SCENE 1
#endif
#if __has_include("game/quiz/DetailScene.h")
#include "game/quiz/DetailScene.h"
#define YK_HAVE_DETAIL_SCENE 1
#endif

namespace yomineko::host {

SceneFactory sceneFactoryByName(const std::string& name) {
#ifdef YK_HAVE_MAIN_SCENE
    if (name == "main") return [] { return MainScene::createScene(); };
#endif
#ifdef YK_HAVE_MENU_SCENE
    if (name == "menu") return [] { return MenuScene::createScene(); };
#endif
#ifdef YK_HAVE_DETAIL_SCENE
    if (name == "quiz") return [] { return DetailScene::createScene(); };
#endif
    (void)name;
    return {};
}

std::string className(const void*, const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string sceneName(const eng::Scene* scene) {
    if (!scene) return "";
    std::string own = className(scene, typeid(*scene));
    if (own != "Scene" || scene->getChildren().empty()) return own;
    const eng::Node* first = scene->getChildren().front();
    return className(first, typeid(*first));
}

} // namespace yomineko::host
