#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace yomineko::routes {

// The ways from one screen to another. Each makes the scene anew and hands it back
// autoreleased (null when it cannot be made, logged by the scene); the caller gives it to
// the director with the transition it wants. Defined by the game's roof (app/Routes.cpp),
// the only code that knows the scenes' classes.
eng::Scene* title();
eng::Scene* home();
eng::Scene* drillMenu();
eng::Scene* quiz();
// The progress picture, opened on grade (1-6), or on the grade played last for 0.
eng::Scene* progress(int grade = 0);

// A scene a host may start with instead of the title, by the name its option gives ("main",
// "menu", "quiz"); null for any other name.
using SceneMaker = eng::Scene* (*)();
SceneMaker byName(const std::string& name);

} // namespace yomineko::routes
