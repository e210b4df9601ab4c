#pragma once

#include "engine/platform/Application.h"

namespace eng {
class Scene;
}

namespace yomineko {

// The game's application object: fixes the screen, frame rate and search paths at launch
// and runs the title scene; background/foreground stop and restart the frame loop. The
// host opens the progress store first: without an open store nothing is started.
class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override;
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    // The resource folders the game's names are found in (start-up, and hosts that use
    // the game's texts without starting it).
    static void addSearchPaths();
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

protected:
    // The scene the launch runs first: the title. Hosts that start elsewhere (desktop --start,
    // the QA driver's `start`) override it; the rest of the launch stays the same.
    virtual eng::Scene* createFirstScene();
};

} // namespace yomineko
