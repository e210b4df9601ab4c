// The routes between the screens: the one place that includes the scenes' headers.
#include "game/common/Routes.h"

#include "game/menu/MenuScene.h"
#include "game/progress/ProgressScene.h"
#include "game/quiz/DetailScene.h"
#include "game/title/Cover.h"
#include "game/title/MainScene.h"

namespace yomineko::routes {

namespace {
struct Named {
    const char* name;
    SceneMaker make;
};
// The names of the hosts' --start option (desktop) and `start` command (QA driver).
constexpr Named kStartable[] = {
    {"main", &home},
    {"menu", &drillMenu},
    {"quiz", &quiz},
};
} // namespace

eng::Scene* title() { return Cover::createScene(); }
eng::Scene* home() { return MainScene::createScene(); }
eng::Scene* drillMenu() { return MenuScene::createScene(); }
eng::Scene* quiz() { return DetailScene::createScene(); }
eng::Scene* progress(int grade) { return ProgressScene::createScene(grade); }

SceneMaker byName(const std::string& name) {
    for (const Named& n : kStartable)
        if (name == n.name) return n.make;
    return nullptr;
}

} // namespace yomineko::routes
