#include "hosts/web/WebGame.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileExchange.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/platform/web/BrowserCalendar.h"
#include "engine/platform/web/IdbfsStoreSync.h"
#include "engine/render/FontCache.h"
#include "engine/render/Texture.h"
#include "engine/render/View.h"
#include "engine/webview/EmbeddedWebView.h"
#include "engine/webview/web/IframeWebViewBackend.h"
#include "game/app/AppIdentity.h"
#include "game/app/PictureSet.h"
#include "hosts/common/FixedStepClock.h"
#include "hosts/common/HostAppDelegate.h"
#include "hosts/web/CanvasSurface.h"
#include "hosts/web/FirstTapAudioEngine.h"
#include "hosts/web/WebFileExchange.h"
#include "hosts/web/WebHostBridge.h"

namespace yomineko::web {

namespace {

constexpr const char* kTag = "web";
constexpr const char* kTitle = "Yomineko";
constexpr const char* kViewName = "yomineko-web";
// The game is single-touch: whichever of finger or mouse comes first is touch 0.
constexpr int kTouchId = 0;
// Steps made up at most in one frame after a stall; the rest of the lag is dropped.
constexpr int kMaxCatchUpSteps = 8;
// A screen that drew nothing for this many passes rests: the loop leaves the browser's frame
// callback (which alone keeps the page making frames) for a timer, and comes back at the first
// frame that draws again or the first input. Resting passes make the same fixed steps.
constexpr int kStillPassesBeforeRest = 30;
constexpr int kRestPassMs = 100;
static_assert(kRestPassMs * 60 <= kMaxCatchUpSteps * 1000, "a resting pass makes up all its steps");

WebGame* game = nullptr;

bool pageIsHidden() {
    EmscriptenVisibilityChangeEvent status{};
    return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

// The page's side of the loop: gestures unlock sound, visibility is background/foreground,
// and the loading screen goes once the first frame is on the canvas.
EM_JS(void, yk_page_install, (), {
    var gesture = function() { Module._yk_web_gesture(); };
    ["touchend", "mousedown", "pointerup", "keydown"].forEach(function(type) {
        window.addEventListener(type, gesture, {capture: true, passive: true});
    });
    var visibility = function() {
        if (document.visibilityState === "hidden") Module._yk_web_hidden(); else Module._yk_web_shown();
    };
    document.addEventListener("visibilitychange", visibility);
    window.addEventListener("pagehide", function() { Module._yk_web_hidden(); });
    window.addEventListener("pageshow", visibility);
    // Fingers are read here, in the page's coordinates, and scaled to canvas pixels exactly as
    // SDL scales the mouse; SDL's own finger events come already squeezed into the renderer's
    // viewport (and clamped to its edges), which is the game frame only while it draws.
    var canvas = Module.canvas;
    var touch = function(phase) {
        return function(e) {
            var r = canvas.getBoundingClientRect();
            var sx = r.width > 0 ? canvas.width / r.width : 1, sy = r.height > 0 ? canvas.height / r.height : 1;
            for (var i = 0; i < e.changedTouches.length; ++i) {
                var t = e.changedTouches[i];
                Module._yk_web_touch(phase, t.identifier, (t.clientX - r.left) * sx, (t.clientY - r.top) * sy);
            }
        };
    };
    canvas.addEventListener("touchstart", touch(0), {passive: true});
    canvas.addEventListener("touchmove", touch(1), {passive: true});
    canvas.addEventListener("touchend", touch(2), {passive: true});
    canvas.addEventListener("touchcancel", touch(3), {passive: true});
});

// Any input, or a resized page, ends the rest at once (not at the next resting pass).
EM_JS(void, yk_page_install_wake, (), {
    var wake = function() { Module._yk_web_wake(); };
    ["pointerdown", "mousedown", "touchstart", "keydown", "wheel"].forEach(function(type) {
        window.addEventListener(type, wake, {capture: true, passive: true});
    });
    window.addEventListener("resize", wake);
});

// The page's loading cat over the game while touches wait for the late data.
EM_JS(void, yk_page_hold, (int on), {
    if (Module.ykHold) Module.ykHold(!!on);
});

EM_JS(void, yk_page_first_frame, (), {
    if (typeof performance !== "undefined" && performance.mark) performance.mark("yk-first-frame");
    if (Module.ykFirstFrame) Module.ykFirstFrame();
});

// SDL keeps its Web Audio context here; the browser suspends it until a gesture.
EM_JS(void, yk_audio_context_resume, (), {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
});

EM_JS(void, yk_audio_context_suspend, (), {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "running") ctx.suspend();
});

} // namespace

struct WebGame::Impl {
    WebOptions options;
    std::unique_ptr<CanvasSurface> surface;
    std::unique_ptr<WebHostBridge> bridge;
    std::unique_ptr<eng::IdbfsStoreSync> storeSync;
    std::unique_ptr<host::HostAppDelegate> app;
    FirstTapAudioEngine* audio = nullptr; // owned by the audio engine slot
    FixedStepClock clock{kMaxCatchUpSteps};
    double lastSeconds = 0.0;
    bool hidden = false;
    bool firstFrameShown = false;
    int stillPasses = 0;
    bool resting = false;
    bool touchDown = false;
    bool touchIsFinger = false;
    int finger = 0; // the page's Touch.identifier
    unsigned long framesDrawn = 0;
    std::array<double, 120> frameMs{};
    size_t framesTimed = 0;
    // Late data the touches wait for (pictures, extras), and the touches held meanwhile.
    bool picturesPending = false, extrasPending = false;
    std::vector<std::function<void()>> heldTouches;
    bool holdShown = false;

    bool setUp();
    void handle(const SDL_Event& e);
    void fingerEvent(FingerPhase phase, int id, float canvasX, float canvasY);
    void updateFrameSize();
    eng::Vec2 canvasToDesign(float canvasX, float canvasY) const;
    eng::Rect worldToPage(const eng::Rect& world) const;
    void cancelTouch();
    bool holding() const { return picturesPending || extrasPending; }
    void hold(std::function<void()> touch);
    void launchWithDownloadedPictures();
    void rest();
    void wake();
};

void WebGame::Impl::launchWithDownloadedPictures() {
    // The page downloads one picture set, the one the game picks for this screen. Should the
    // screen have changed meanwhile so that the game would pick the 2x set while only the 4x
    // one is here, the launch is shown the same frame scaled up (same shape, so the same
    // visible area and layout) until it picks the 4x set; the real frame follows at once,
    // and the 4x pictures simply draw smaller. (With only the 2x set the game finds no 4x
    // folder and picks 2x by itself.)
    eng::View* view = eng::Director::getInstance().getView();
    if (options.pictures != "4x" || !view) return;
    const float perPoint = view->getPixelsPerPoint();
    if (!(perPoint > 0.f) || PictureSet::forScreen(perPoint, true).contentScale >= 4.f) return;
    const float grow = 3.f / perPoint;
    const eng::Size frame = view->getFrameSize();
    view->setFrameSize(frame.width * grow, frame.height * grow);
    eng::logTagged(kTag, "launching at %.2f pixels a point for the downloaded 4x pictures", perPoint * grow);
}

WebGame::WebGame() : impl_(std::make_unique<Impl>()) {}

WebGame::~WebGame() {
    emscripten_cancel_main_loop();
    eng::Texture::uploadAtOnce(nullptr);
    eng::Director::reset();
    eng::Calendar::install(nullptr);
    eng::EmbeddedWebView::setBackendFactory(nullptr);
    eng::IframeWebViewBackend::setPageMapping(nullptr);
    HostBridge::install(nullptr);
    eng::AudioEngine::install(nullptr);
    eng::UserStore::getInstance().close();
    eng::UserStore::setSync(nullptr);
    impl_->app.reset();
    impl_->surface.reset();
    SDL_Quit();
}

WebGame* WebGame::instance() { return game; }

bool WebGame::start(const WebOptions& options) {
    if (game) return false;
    game = new WebGame();
    game->impl_->options = options;
    game->impl_->picturesPending = game->impl_->extrasPending = options.dataFollows;
    if (!game->impl_->setUp()) {
        delete game;
        game = nullptr;
        return false;
    }
    yk_page_install();
    yk_page_install_wake();
    emscripten_set_main_loop([] { if (game) game->frame(); }, 0, 0);
    return true;
}

bool WebGame::Impl::setUp() {
    applyAppIdentity();
    // One touch is one touch: no mouse events made up from fingers, nor the reverse. Keys
    // only while the canvas has the focus, so the page and its frames keep their keyboard.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::logTagged(kTag, "cannot start SDL: %s", SDL_GetError());
        return false;
    }

    eng::FileUtils::getInstance().setResourceRoot(options.resourceDir);
    eng::Calendar::install(std::make_unique<eng::BrowserCalendar>());
    eng::Device::setLanguageCode(options.language);

    if (options.storePersistent) {
        storeSync = std::make_unique<eng::IdbfsStoreSync>();
        eng::UserStore::setSync(storeSync.get());
    } else {
        eng::logTagged(kTag, "storage is blocked: progress lasts only while this page is open");
    }
    // A store that cannot be opened is never played over (the page says the game stopped).
    eng::UserStore& store = eng::UserStore::getInstance();
    if (!store.open(options.storeDir)) {
        eng::logTagged(kTag, "the progress store cannot be opened (%s)", store.getOpenFailureCause().c_str());
        return false;
    }

    auto audioEngine = std::make_unique<FirstTapAudioEngine>(
        []() -> std::unique_ptr<eng::AudioEngine> { return eng::SdlAudioEngine::create(); });
    audio = audioEngine.get();
    eng::AudioEngine::install(std::move(audioEngine));

    bridge = std::make_unique<WebHostBridge>(YK_APP_ID, YK_APP_VERSION);
    HostBridge::install(bridge.get());
    eng::EmbeddedWebView::setBackendFactory([] { return std::make_unique<eng::IframeWebViewBackend>(); });
    eng::FileExchange::install(std::make_unique<WebFileExchange>());
    WebFileExchange::installPageDrop();
    eng::IframeWebViewBackend::setPageMapping([this](const eng::Rect& world) { return worldToPage(world); });

    app = std::make_unique<host::HostAppDelegate>();
    app->initGLContextAttrs();
    surface.reset(CanvasSurface::create(kTitle));
    if (!surface) return false;
    // The page's one renderer lives as long as the game: pictures go to WebGL as they load
    // and keep no second copy of their pixels on the wasm heap.
    eng::Texture::uploadAtOnce(surface->getSDLRenderer());
    eng::Director& director = eng::Director::getInstance();
    director.setRenderSurface(surface.get());
    director.setView(eng::View::create(kViewName));
    updateFrameSize();
    launchWithDownloadedPictures();
    app->applicationDidFinishLaunching();
    updateFrameSize();
    lastSeconds = emscripten_get_now() / 1000.0;
    hidden = pageIsHidden();
    return true;
}

void WebGame::frame() {
    Impl& im = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) im.handle(e);
    eng::Director& director = eng::Director::getInstance();
    if (im.surface->followPageSize()) {
        im.updateFrameSize();
        director.requestRedraw(); // a resized canvas has lost its picture
    }

    const double now = emscripten_get_now() / 1000.0;
    const double passSeconds = now - im.lastSeconds;
    im.lastSeconds = now;
    if (im.hidden) return;
    const int steps = im.clock.advance(passSeconds, static_cast<double>(director.getAnimationInterval()));
    director.setMeasuredFrameTime(static_cast<float>(passSeconds));
    for (int i = 0; i < steps; ++i) director.step();

    // A frame that would look as the last one is not drawn: no GL work, and the canvas keeps
    // showing what it shows (the browser composites the last drawn frame again).
    if (director.isRedrawNeeded()) {
        im.surface->beginGameFrame();
        director.drawFrame();
        ++im.framesDrawn;
        if (!im.firstFrameShown && director.getRunningScene()) {
            im.firstFrameShown = true;
            yk_page_first_frame();
        }
        im.stillPasses = 0;
        if (im.resting) im.wake();
    } else if (!im.resting && ++im.stillPasses >= kStillPassesBeforeRest) {
        if (im.surface->barsTrail()) {
            // The still screen's bars are brought up to date with one more frame first.
            im.surface->refreshBars();
            director.requestRedraw();
            im.stillPasses = 0;
        } else {
            im.rest();
        }
    }
    im.frameMs[im.framesTimed++ % im.frameMs.size()] = emscripten_get_now() - now * 1000.0;
}

unsigned long WebGame::framesDrawn() const { return impl_->framesDrawn; }

void WebGame::Impl::rest() {
    resting = true;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kRestPassMs);
}

void WebGame::Impl::wake() {
    resting = false;
    stillPasses = 0;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void WebGame::wakeUp() {
    Impl& im = *impl_;
    if (!im.resting) return;
    im.wake();
    // The resting pass already waiting on its timer is dropped: the loop starts again from
    // the next frame callback.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
}

bool WebGame::isResting() const { return impl_->resting; }

void WebGame::frameCost(double& meanMs, double& longestMs) const {
    const Impl& im = *impl_;
    const size_t n = std::min(im.framesTimed, im.frameMs.size());
    meanMs = longestMs = 0.0;
    for (size_t i = 0; i < n; ++i) {
        meanMs += im.frameMs[i];
        longestMs = std::max(longestMs, im.frameMs[i]);
    }
    if (n > 0) meanMs /= static_cast<double>(n);
}

void WebGame::gesture() {
    Impl& im = *impl_;
    if (im.audio && !im.audio->isUnlocked()) im.audio->unlock();
    if (!im.hidden) yk_audio_context_resume();
}

void WebGame::designToPage(float x, float y, float& pageX, float& pageY) const {
    const eng::Rect r = impl_->worldToPage(eng::Rect(x, y, 0.f, 0.f));
    pageX = r.origin.x;
    pageY = r.origin.y;
}

void WebGame::finger(FingerPhase phase, int id, float canvasX, float canvasY) {
    impl_->fingerEvent(phase, id, canvasX, canvasY);
}

void WebGame::pageHidden() {
    Impl& im = *impl_;
    if (im.hidden) return;
    im.hidden = true;
    im.cancelTouch();
    yk_audio_context_suspend();
    im.app->applicationDidEnterBackground();
}

void WebGame::pageShown() {
    Impl& im = *impl_;
    if (!im.hidden || pageIsHidden()) return;
    im.hidden = false;
    im.clock.reset();
    im.lastSeconds = emscripten_get_now() / 1000.0;
    if (im.audio && im.audio->isUnlocked()) yk_audio_context_resume();
    im.app->applicationWillEnterForeground();
    eng::Director::getInstance().requestRedraw(); // the browser may have dropped the canvas's picture
    wakeUp();
}

void WebGame::Impl::handle(const SDL_Event& e) {
    eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
    if (!touches || hidden) return;
    if (holding() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONUP)) {
        if (e.type != SDL_MOUSEMOTION || !heldTouches.empty()) hold([this, e] { handle(e); });
        return;
    }
    // Fingers come from the page's own touch events (finger()); SDL's are left unread.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || touchDown) break;
        touchDown = true;
        touchIsFinger = false;
        touches->touchBegan(kTouchId, canvasToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && touchDown && !touchIsFinger)
            touches->touchMoved(kTouchId, canvasToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !touchDown || touchIsFinger)
            break;
        touchDown = false;
        touches->touchEnded(kTouchId, canvasToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    default: break;
    }
}

void WebGame::Impl::fingerEvent(FingerPhase phase, int id, float canvasX, float canvasY) {
    eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
    if (!touches || hidden) return;
    if (holding()) {
        hold([this, phase, id, canvasX, canvasY] { fingerEvent(phase, id, canvasX, canvasY); });
        return;
    }
    const eng::Vec2 at = canvasToDesign(canvasX, canvasY);
    switch (phase) {
    case FingerPhase::Began:
        if (touchDown) return; // a second finger, or a finger while the mouse is down
        touchDown = true;
        touchIsFinger = true;
        finger = id;
        touches->touchBegan(kTouchId, at);
        return;
    case FingerPhase::Moved:
        if (touchDown && touchIsFinger && id == finger) touches->touchMoved(kTouchId, at);
        return;
    case FingerPhase::Ended:
        if (touchDown && touchIsFinger && id == finger) {
            touchDown = false;
            touches->touchEnded(kTouchId, at);
        }
        return;
    case FingerPhase::Cancelled:
        if (touchDown && touchIsFinger && id == finger) cancelTouch();
        return;
    }
}

void WebGame::Impl::hold(std::function<void()> touch) {
    heldTouches.push_back(std::move(touch));
    if (!holdShown) {
        holdShown = true;
        eng::logTagged(kTag, "a touch waits for the pictures still on their way");
        yk_page_hold(1);
    }
}

void WebGame::dataArrived(LateData what) {
    Impl& im = *impl_;
    // New files under folders already listed, and files laid over others of their name.
    eng::FileUtils::getInstance().rescan();
    switch (what) {
    case LateData::Pictures: im.picturesPending = false; break;
    case LateData::Extras:
        im.extrasPending = false;
        eng::FontCache::getInstance().reopen(); // the whole face over the title's cut
        break;
    case LateData::Music:
        if (im.audio) im.audio->musicArrived();
        break;
    }
    eng::logTagged(kTag, "late data mounted (%d)", static_cast<int>(what));
    if (im.holding()) return;
    if (im.holdShown) {
        im.holdShown = false;
        yk_page_hold(0);
    }
    std::vector<std::function<void()>> touches;
    touches.swap(im.heldTouches);
    for (auto& t : touches) t();
    eng::Director::getInstance().requestRedraw();
    wakeUp();
}

bool WebGame::isHoldingForData() const { return impl_->holding(); }

void WebGame::Impl::cancelTouch() {
    if (!touchDown) return;
    touchDown = false;
    if (auto* touches = eng::Director::getInstance().getTouchDispatcher()) touches->touchCancelled(kTouchId, eng::Vec2());
}

void WebGame::Impl::updateFrameSize() {
    eng::View* view = eng::Director::getInstance().getView();
    const PixelRect& f = surface->frame();
    if (view && f.width > 0 && f.height > 0) {
        view->setFrameSize(static_cast<float>(f.width), static_cast<float>(f.height));
        // The canvas shows the pictures at this many pixels: WebGL keeps no more than that.
        eng::Texture::fitToScreen(view->getPixelsPerPoint());
    }
    eng::IframeWebViewBackend::relayoutAll();
}

eng::Vec2 WebGame::Impl::canvasToDesign(float canvasX, float canvasY) const {
    const PixelRect& f = surface->frame();
    const eng::Vec2 px(canvasX - static_cast<float>(f.x), canvasY - static_cast<float>(f.y));
    const eng::View* view = eng::Director::getInstance().getView();
    return view ? view->pixelToDesign(px) : px;
}

eng::Rect WebGame::Impl::worldToPage(const eng::Rect& world) const {
    const eng::View* view = eng::Director::getInstance().getView();
    if (!view) return world;
    const PixelRect& f = surface->frame();
    const double ratio = surface->pixelRatio();
    // Design y runs up, pixels down: the world rectangle's top-left is (minX, maxY).
    const eng::Vec2 a = view->designToPixel(eng::Vec2(world.getMinX(), world.getMaxY()));
    const eng::Vec2 b = view->designToPixel(eng::Vec2(world.getMaxX(), world.getMinY()));
    const auto css = [&](float px, int offset) { return static_cast<float>((px + offset) / ratio); };
    const float x0 = css(a.x, f.x), y0 = css(a.y, f.y), x1 = css(b.x, f.x), y1 = css(b.y, f.y);
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace yomineko::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void yk_web_gesture() {
    if (auto* g = yomineko::web::WebGame::instance()) g->gesture();
}
EMSCRIPTEN_KEEPALIVE void yk_web_touch(int phase, int id, float canvasX, float canvasY) {
    if (phase < 0 || phase > 3) return;
    if (auto* g = yomineko::web::WebGame::instance())
        g->finger(static_cast<yomineko::web::FingerPhase>(phase), id, canvasX, canvasY);
}
EMSCRIPTEN_KEEPALIVE void yk_web_data_arrived(int what) {
    if (what < 0 || what > 2) return;
    if (auto* g = yomineko::web::WebGame::instance()) g->dataArrived(static_cast<yomineko::web::LateData>(what));
}
EMSCRIPTEN_KEEPALIVE void yk_web_wake() {
    if (auto* g = yomineko::web::WebGame::instance()) g->wakeUp();
}
EMSCRIPTEN_KEEPALIVE void yk_web_hidden() {
    if (auto* g = yomineko::web::WebGame::instance()) g->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void yk_web_shown() {
    if (auto* g = yomineko::web::WebGame::instance()) g->pageShown();
}
}
