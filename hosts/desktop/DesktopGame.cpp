#include "hosts/desktop/DesktopGame.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/MutedAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/Device.h"
#include "engine/platform/EmbeddedWebView.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/platform/desktop/XdgOpenWebViewBackend.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlWindowSurface.h"
#include "game/app/AppDelegate.h"
#include "game/app/AppIdentity.h"
#include "game/app/InfoPage.h"
#include "game/app/SaveData.h"
#include "game/app/SaveKeys.h"
#include "hosts/common/HostAppDelegate.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/common/StoreProblem.h"
#include "hosts/desktop/DesktopHostBridge.h"
#include "hosts/desktop/FixedStepClock.h"

namespace yomineko {
namespace {

constexpr const char* kTag = "desktop";
constexpr const char* kWindowTitle = "Yomineko";
constexpr const char* kViewName = "yomineko-desktop";
constexpr const char* kAppId = "jp.orvik.yomineko.desktop";
// Steps made up at most in one pass after a stall; the rest of the lag is dropped.
constexpr int kMaxCatchUpSteps = 8;
constexpr int kMouseTouchId = 0;

// Dummy and offscreen drivers have no screen to show a window on.
bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// The game cannot start on this store: said on stderr, and in a window where there is a screen.
void tellStoreProblem(const std::string& text) {
    std::fprintf(stderr, "yomineko: %s\n", text.c_str());
    if (hasDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kWindowTitle, text.c_str(), nullptr);
}

} // namespace

struct DesktopGame::Impl {
    DesktopOptions options;
    std::unique_ptr<eng::SdlWindowSurface> surface;
    std::unique_ptr<DesktopHostBridge> bridge;
    std::unique_ptr<host::HostAppDelegate> app;
    bool minimised = false;
    bool mouseDown = false;
    bool sdlStarted = false;

    bool start();
    void loop();
    void handle(const SDL_Event& e, bool& quit);
    void updateFrameSize();
    eng::Vec2 toDesign(int windowX, int windowY) const;
    void enterBackground();
    void enterForeground();
};

DesktopGame::DesktopGame(const DesktopOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

DesktopGame::~DesktopGame() {
    eng::Director::reset();
    eng::EmbeddedWebView::setBackendFactory(nullptr);
    HostBridge::install(nullptr);
    eng::AudioEngine::install(nullptr);
    eng::UserStore::getInstance().close();
    impl_->app.reset();
    impl_->surface.reset();
    if (impl_->sdlStarted) SDL_Quit();
}

int DesktopGame::run() {
    if (!impl_->start()) return 1;
    impl_->loop();
    return 0;
}

bool DesktopGame::Impl::start() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::logTagged(kTag, "cannot start SDL: %s", SDL_GetError());
        return false;
    }
    sdlStarted = true;

    applyAppIdentity();
    eng::FileUtils::getInstance().setResourceRoot(options.resourceDir);
    eng::Device::setLanguageCode(options.language.empty() ? eng::Device::languageFromEnvironment()
                                                          : options.language);
    eng::UserStore& store = eng::UserStore::getInstance();
    if (!store.open(options.dataDir)) {
        tellStoreProblem(host::storeProblemText(store));
        return false;
    }
    if (options.grade > 0) SaveData::saveInt(keys::kSelectedGrade, options.grade);
    if (options.drill > 0) SaveData::saveInt(keys::kSelectedDrill, options.drill);
    InfoPage::setBaseUrl(options.infoBaseUrl);

    if (auto audio = eng::SdlAudioEngine::create()) {
        eng::AudioEngine::install(std::move(audio));
    } else {
        eng::logTagged(kTag, "no sound device; playing muted");
        eng::AudioEngine::install(std::make_unique<eng::MutedAudioEngine>());
    }

    bridge = std::make_unique<DesktopHostBridge>(kAppId, YK_APP_VERSION);
    HostBridge::install(bridge.get());
    eng::EmbeddedWebView::setBackendFactory([] { return std::make_unique<eng::XdgOpenWebViewBackend>(); });

    app = std::make_unique<host::HostAppDelegate>();
    app->initGLContextAttrs();
    surface.reset(eng::SdlWindowSurface::create(kWindowTitle, options.frameWidth, options.frameHeight));
    if (!surface) return false;

    eng::Director& director = eng::Director::getInstance();
    director.setRenderSurface(surface.get());
    director.setView(eng::View::create(kViewName));
    updateFrameSize();

    host::SceneFactory first;
    if (!options.start.empty()) {
        first = host::sceneFactoryByName(options.start);
        if (!first) {
            eng::logTagged(kTag, "unknown scene %s (main, menu or quiz)", options.start.c_str());
            return false;
        }
    }
    app->setFirstScene(first);
    app->applicationDidFinishLaunching();
    if (options.stats) director.setDisplayStats(true);
    return true;
}

void DesktopGame::Impl::loop() {
    eng::Director& director = eng::Director::getInstance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    FixedStepClock clock(kMaxCatchUpSteps);
    Uint64 last = SDL_GetPerformanceCounter();
    bool quit = false;
    while (!quit) {
        SDL_Event e;
        if (minimised) {
            // Nothing moves in the background: sleep until the window comes back.
            if (SDL_WaitEventTimeout(&e, 250)) handle(e, quit);
            last = SDL_GetPerformanceCounter();
            clock.reset();
        }
        while (!quit && SDL_PollEvent(&e)) handle(e, quit);
        if (quit) break;

        const double interval = static_cast<double>(director.getAnimationInterval());
        const Uint64 now = SDL_GetPerformanceCounter();
        const double passSeconds = static_cast<double>(now - last) / frequency;
        const int steps = clock.advance(passSeconds, interval);
        last = now;
        director.setMeasuredFrameTime(static_cast<float>(passSeconds));
        for (int i = 0; i < steps; ++i) director.step();

        // drawFrame presents the frame itself.
        if (!minimised) director.drawFrame();
        // Without vsync the loop would spin; sleep until the next step is due.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
        const double untilNext = interval - clock.lag() - spent;
        if (untilNext > 0.002) SDL_Delay(static_cast<Uint32>(untilNext * 1000.0) - 1);
    }
}

void DesktopGame::Impl::handle(const SDL_Event& e, bool& quit) {
    eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!(SDL_GetWindowFlags(surface->getWindow()) & SDL_WINDOW_MINIMIZED)) enterForeground();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: updateFrameSize(); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown && !minimised) {
            mouseDown = true;
            if (touches) touches->touchBegan(kMouseTouchId, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown && touches) touches->touchMoved(kMouseTouchId, toDesign(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            if (touches) touches->touchEnded(kMouseTouchId, toDesign(e.button.x, e.button.y));
        }
        break;
    default: break;
    }
}

void DesktopGame::Impl::updateFrameSize() {
    eng::View* view = eng::Director::getInstance().getView();
    int w = surface->getPixelWidth(), h = surface->getPixelHeight();
    if (view && w > 0 && h > 0) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

eng::Vec2 DesktopGame::Impl::toDesign(int windowX, int windowY) const {
    // Mouse positions are in window units; on high-density displays a unit is several pixels.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(surface->getWindow(), &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(surface->getPixelWidth()) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(surface->getPixelHeight()) / static_cast<float>(wh) : 1.f;
    eng::Vec2 px(static_cast<float>(windowX) * sx, static_cast<float>(windowY) * sy);
    eng::View* view = eng::Director::getInstance().getView();
    return view ? view->pixelToDesign(px) : px;
}

void DesktopGame::Impl::enterBackground() {
    if (minimised) return;
    minimised = true;
    if (mouseDown) {
        mouseDown = false;
        if (auto* touches = eng::Director::getInstance().getTouchDispatcher())
            touches->touchCancelled(kMouseTouchId, eng::Vec2());
    }
    app->applicationDidEnterBackground();
}

void DesktopGame::Impl::enterForeground() {
    if (!minimised) return;
    minimised = false;
    app->applicationWillEnterForeground();
}

} // namespace yomineko
