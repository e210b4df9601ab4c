#pragma once

#include <functional>
#include <typeinfo>
#include <string>

namespace eng {
class Scene;
}

namespace yomineko::host {

using SceneFactory = std::function<eng::Scene*()>;

// The scenes a host can start directly instead of the title, by the routes' names ("main",
// "menu", "quiz"). Empty for any other name.
SceneFactory sceneFactoryByName(const std::string& name);

// The class name of a scene as a reader knows it: the scene's own class, or for a plain
// engine scene wrapping a layer, the first child's ("MainScene", "DetailScene").
std::string sceneName(const eng::Scene* scene);

// A node's dynamic class without its namespace ("Sprite", "MenuScene").
std::string className(const void* object, const std::type_info& type);

} // namespace yomineko::host
