#pragma once

#include "game/app/AppDelegate.h"
#include "hosts/common/SceneStarter.h"

namespace yomineko::host {

// The game's application object as the hosts run it: the full launch, with the first scene
// either the title (no factory) or the scene a host was asked to start directly.
class HostAppDelegate : public AppDelegate {
public:
    explicit HostAppDelegate(SceneFactory firstScene = {}) : firstScene_(std::move(firstScene)) {}
    void setFirstScene(SceneFactory firstScene) { firstScene_ = std::move(firstScene); }

protected:
    eng::Scene* createFirstScene() override {
        return firstScene_ ? firstScene_() : AppDelegate::createFirstScene();
    }

private:
    SceneFactory firstScene_;
};

} // namespace yomineko::host
