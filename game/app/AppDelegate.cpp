#include "game/app/AppDelegate.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "game/app/AppIdentity.h"
#include "game/app/PictureSet.h"
#include "game/common/Routes.h"
#include "game/family/Family.h"

namespace yomineko {

namespace {
// The screen and frame rate the whole game is laid out for.
constexpr eng::ContextAttributes kContextAttributes{8, 8, 8, 8, 24, 8};
constexpr const char* kViewName = "Zubalo2";
constexpr float kAnimationInterval = 1.0f / 60; // 0.016666668f
constexpr float kDesignWidth = 320.f, kDesignHeight = 480.f;

// Resource folders under the resource root, searched in this order (earlier wins).
constexpr const char* kSearchPaths[] = {
    "item",  "data",  "anime", "anime2", "images",       "link",         "util",            "fonts",
    "res",   "illust", "score", "sound", "sound/action", "sound/bgm",    "utilities_images",
};
} // namespace

AppDelegate::AppDelegate() { applyAppIdentity(); }
AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() { eng::View::setContextAttributes(kContextAttributes); }

bool AppDelegate::applicationDidFinishLaunching() {
    // Scenes hand over through the store: on one that is not open a grade tap would open
    // grade 1 and every drill bounce back. The host tells the player and leaves.
    if (!eng::UserStore::getInstance().isOpen()) {
        eng::log("AppDelegate: the progress store is not open; the game does not start");
        return false;
    }
    eng::Director& director = eng::Director::getInstance();
    eng::View* view = director.getView();
    if (!view) {
        view = eng::View::create(kViewName);
        director.setView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(kAnimationInterval);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NoBorder);

    addSearchPaths();
    // The content scale (2, or 4 with the sharper pictures) follows the screen's density.
    PictureSet::apply(*view);
    // The child who played last plays on (a device with one child changes nothing).
    Family::attach();

    if (eng::Scene* scene = createFirstScene())
        director.runWithScene(scene);
    else
        eng::log("AppDelegate: the first scene could not be created");
    return true;
}

void AppDelegate::addSearchPaths() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const char* path : kSearchPaths) files.addSearchPath(path);
}

void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance().startAnimation(); }

eng::Scene* AppDelegate::createFirstScene() { return routes::title(); }

} // namespace yomineko
