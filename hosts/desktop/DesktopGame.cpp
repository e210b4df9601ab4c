#include "hosts/desktop/DesktopGame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/MutedAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileExchange.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TextInput.h"
#include "engine/platform/UserStore.h"
#include "engine/platform/desktop/LocalCalendar.h"
#include "engine/platform/sdl/SdlTextInputBackend.h"
#include "engine/render/Texture.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlWindowSurface.h"
#include "engine/webview/EmbeddedWebView.h"
#include "engine/webview/desktop/XdgOpenWebViewBackend.h"
#include "game/app/AppDelegate.h"
#include "game/app/AppIdentity.h"
#include "game/app/ProgressTransfer.h"
#include "game/common/InfoPage.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "hosts/common/FixedStepClock.h"
#include "hosts/common/HostAppDelegate.h"
#include "hosts/common/Letterbox.h"
#include "hosts/common/NodeTree.h"
#include "hosts/common/ProgressFileIo.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/common/StoreProblem.h"
#include "hosts/desktop/DesktopHostBridge.h"
#include "hosts/desktop/DocumentsFileExchange.h"
#include "hosts/desktop/MessageWindow.h"
#include "hosts/desktop/WindowPlacement.h"

namespace yomineko {
namespace {

constexpr const char* kTag = "desktop";
constexpr const char* kWindowTitle = "Yomineko";
constexpr const char* kViewName = "yomineko-desktop";
constexpr const char* kAppId = "jp.orvik.yomineko.desktop";
// Steps made up at most in one pass after a stall; the rest of the lag is dropped.
constexpr int kMaxCatchUpSteps = 8;
constexpr int kMouseTouchId = 0;
// In fullscreen the pointer hides once the mouse has been still this long.
constexpr Uint64 kCursorHideMs = 2000;
constexpr const char* kPlacementFile = "window.json";
// A window frame's top or left edge is no thicker than this (pixels); moves that follow
// a place asked for, watched for the client landing off by the edges.
constexpr int kMostFrameEdge = 64, kPlaceSettleMoves = 4;
// Steps between two writes of the tree dump (--tree-dump), which tests read to find buttons.
constexpr unsigned long kTreeDumpSteps = 30;
// A copy that cannot use its store waits this long for its message to be closed, then leaves.
constexpr unsigned kStoreProblemWindowMs = 60000;

// "window.json" in the store's folder: the given data folder or the per-user one.
std::string placementFile(const std::string& dataDir) {
    std::string folder = dataDir;
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath(kOrganisation, kApplicationName);
        if (!pref) return {};
        folder = pref;
        SDL_free(pref);
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + kPlacementFile;
}

// The game cannot start on this store: said on stderr, and in a message window where one can
// be seen and closed; the copy leaves all the same when nobody closes it.
void tellStoreProblem(const std::string& text) {
    std::string oneLine = text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::fprintf(stderr, "yomineko: %s\n", oneLine.c_str());
    showMessageWindow(kWindowTitle, text, kStoreProblemWindowMs);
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
    bool fullscreen = false;
    bool cursorShown = true;
    Uint64 lastMouseMoveMs = 0;
    std::string placementPath;
    std::optional<WindowPlacement> windowed; // the last size and place outside fullscreen
    // A client place asked for whose frame edges were not known yet: the first moves that
    // follow show how far off the client landed, and the place is asked for once more.
    struct PendingPlace {
        int x = 0, y = 0;
        int movesLeft = 0;
    };
    std::optional<PendingPlace> pendingPlace;

    bool start();
    void loop();
    void handle(const SDL_Event& e, bool& quit);
    void updateFrameSize();
    eng::Vec2 toDesign(int windowX, int windowY) const;
    void enterBackground();
    void enterForeground();
    void handleKey(const SDL_KeyboardEvent& key);
    void setFullscreen(bool on);
    void rememberWindowed();
    void restorePlacement();
    void placeClientAt(SDL_Window* window, int x, int y);
    void settlePlace();
    void updateCursor();
    void dumpTree();
    unsigned long lastTreeDump = 0;
    unsigned long framesDrawn = 0;
};

DesktopGame::DesktopGame(const DesktopOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
}

DesktopGame::~DesktopGame() {
    eng::Director::reset();
    eng::EmbeddedWebView::setBackendFactory(nullptr);
    HostBridge::install(nullptr);
    eng::TextInput::end();
    eng::TextInput::install(nullptr);
    eng::FileExchange::setReceiver(nullptr);
    eng::FileExchange::install(nullptr);
    eng::AudioEngine::install(nullptr);
    eng::UserStore::getInstance().close();
    impl_->app.reset();
    impl_->surface.reset();
    if (impl_->sdlStarted) SDL_Quit();
}

int DesktopGame::runProgressTransfer() {
    const DesktopOptions& o = impl_->options;
    applyAppIdentity();
    eng::FileUtils::getInstance().setResourceRoot(o.resourceDir);
    eng::Calendar::install(std::make_unique<eng::LocalCalendar>());
    eng::Device::setLanguageCode(o.language.empty() ? eng::Device::languageFromEnvironment() : o.language);
    eng::UserStore& store = eng::UserStore::getInstance();
    if (!store.open(o.dataDir)) {
        // A command-line run says it on stderr only: no window to close.
        std::string text = host::storeProblemText(store);
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::fprintf(stderr, "yomineko: %s\n", text.c_str());
        return 1;
    }
    impl_->bridge = std::make_unique<DesktopHostBridge>(kAppId, YK_APP_VERSION);
    HostBridge::install(impl_->bridge.get());
    ProgressTransfer::attachFamily();
    std::string why;
    if (!o.exportProgress.empty()) {
        std::string name, bytes;
        const ProgressTransfer::Outcome out = ProgressTransfer::exportActive(name, bytes);
        std::error_code ec;
        std::string path = o.exportProgress;
        if (std::filesystem::is_directory(path, ec) || path.back() == '/') path = (std::filesystem::path(path) / name).string();
        if (!out.ok || !host::writeProgressFile(path, bytes, why)) {
            std::fprintf(stderr, "yomineko: no progress file written: %s\n", out.ok ? why.c_str() : out.message.c_str());
            return 1;
        }
        std::printf("The progress of %s is in %s\n", out.child.c_str(), std::filesystem::absolute(path, ec).c_str());
        return 0;
    }
    std::string bytes;
    if (!host::readProgressFile(o.importProgress, bytes, why)) {
        std::fprintf(stderr, "yomineko: nothing brought in: %s\n", why.c_str());
        return 1;
    }
    const std::string before = ProgressTransfer::currentChild();
    const ProgressTransfer::Outcome out =
        o.replaceCurrent ? ProgressTransfer::replaceActive(bytes) : ProgressTransfer::importAsNewChild(bytes);
    if (!out.ok) {
        std::fprintf(stderr, "yomineko: %s refused, nothing changed: %s\n", o.importProgress.c_str(), out.message.c_str());
        return 1;
    }
    if (o.replaceCurrent) std::printf("The progress of %s is now the file's\n", before.c_str());
    else std::printf("%s joined the children with the file's progress\n", out.child.c_str());
    return 0;
}

int DesktopGame::run() {
    if (!impl_->start()) return 1;
    impl_->loop();
    impl_->rememberWindowed();
    if (impl_->windowed && !impl_->placementPath.empty()) impl_->windowed->save(impl_->placementPath);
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
    eng::Calendar::install(std::make_unique<eng::LocalCalendar>());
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
    // SDL may start with text input on; only a name field turns it on.
    SDL_StopTextInput();
    eng::TextInput::install(std::make_unique<eng::SdlTextInputBackend>());
    eng::FileExchange::install(std::make_unique<DocumentsFileExchange>());

    app = std::make_unique<host::HostAppDelegate>();
    app->initGLContextAttrs();
    surface.reset(eng::SdlWindowSurface::create(kWindowTitle, options.frameWidth, options.frameHeight));
    if (!surface) return false;

    placementPath = placementFile(options.dataDir);
    if (!options.frameSizeGiven) restorePlacement();
    rememberWindowed();
    if (options.fullscreen) setFullscreen(true);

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
        if (!options.treeDump.empty() && director.getTotalFrames() - lastTreeDump >= kTreeDumpSteps) dumpTree();

        updateCursor();
        // Only a frame that would look different is drawn; drawFrame presents it itself.
        if (!minimised && director.isRedrawNeeded()) {
            director.drawFrame();
            ++framesDrawn;
        }
        // Sleep until the next step is due, or until an event comes. Rounded up: waking a
        // little late costs nothing (the clock keeps the lag), waking early would spin.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
        const double untilNext = interval - clock.lag() - spent;
        if (!quit && untilNext > 0.0 && SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(untilNext * 1000.0))))
            handle(e, quit);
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
            // The window system may have lost what was shown: draw it again even when still.
            eng::Director::getInstance().requestRedraw();
            if (!(SDL_GetWindowFlags(surface->getWindow()) & SDL_WINDOW_MINIMIZED)) enterForeground();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateFrameSize();
            rememberWindowed();
            break;
        case SDL_WINDOWEVENT_MOVED:
            settlePlace();
            rememberWindowed();
            break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown && !minimised) {
            mouseDown = true;
            if (touches) touches->touchBegan(kMouseTouchId, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_KEYDOWN: handleKey(e.key); break;
    case SDL_TEXTINPUT: eng::TextInput::deliverText(e.text.text); break;
    case SDL_DROPFILE: {
        // A file dropped on the window goes to whatever takes files now (the parents' area).
        const std::string path = e.drop.file ? e.drop.file : "";
        SDL_free(e.drop.file);
        std::string bytes, why;
        if (!host::readProgressFile(path, bytes, why)) eng::logTagged(kTag, "files: %s", why.c_str());
        else eng::FileExchange::deliver(std::filesystem::path(path).filename().string(), bytes);
        break;
    }
    case SDL_MOUSEMOTION:
        lastMouseMoveMs = SDL_GetTicks64();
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
    const int w = surface->getPixelWidth(), h = surface->getPixelHeight();
    if (!view || w <= 0 || h <= 0) return;
    // Fullscreen keeps the shape the window had, between bars, so the running scene (laid out
    // for that shape) stays whole on a landscape monitor; a window is the frame itself.
    host::FrameRect frame{0, 0, w, h};
    if (fullscreen && windowed)
        frame = host::letterbox(w, h, static_cast<double>(windowed->width) / windowed->height);
    view->setFrameSize(static_cast<float>(frame.width), static_cast<float>(frame.height));
    view->setFrameOffset(eng::Vec2(static_cast<float>(frame.x), static_cast<float>(frame.y)));
    // The window shows the pictures at this many pixels: they keep no more than that.
    eng::Texture::fitToScreen(view->getPixelsPerPoint());
}

eng::Vec2 DesktopGame::Impl::toDesign(int windowX, int windowY) const {
    // Mouse positions are in window units; on high-density displays a unit is several pixels.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(surface->getWindow(), &ww, &wh);
    // Pixels per window unit: a window 480 units wide with 960 pixels gives 2, so x = 100 becomes
    // pixel 200 before the view converts it to design points. An unknown window size falls back to
    // 1.
    float sx = ww > 0 ? static_cast<float>(surface->getPixelWidth()) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(surface->getPixelHeight()) / static_cast<float>(wh) : 1.f;
    eng::Vec2 px(static_cast<float>(windowX) * sx, static_cast<float>(windowY) * sy);
    eng::View* view = eng::Director::getInstance().getView();
    return view ? view->pixelToDesign(px) : px;
}

void DesktopGame::Impl::enterBackground() {
    // Minimised and hidden can both be reported for one change; the application must hear of it
    // once.
    if (minimised) return;
    minimised = true;
    // The release may go missing while the window is away, so an open touch is cancelled before
    // the application is told. Otherwise a button could stay pressed.
    if (mouseDown) {
        mouseDown = false;
        if (auto* touches = eng::Director::getInstance().getTouchDispatcher())
            touches->touchCancelled(kMouseTouchId, eng::Vec2());
    }
    app->applicationDidEnterBackground();
}

void DesktopGame::Impl::enterForeground() {
    // Paired with enterBackground: the application gets this call only after a background call.
    if (!minimised) return;
    minimised = false;
    app->applicationWillEnterForeground();
}

void DesktopGame::Impl::handleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    if (eng::TextInput::isActive()) {
        if (code == SDLK_BACKSPACE) return eng::TextInput::deliverBackspace();
        if (!key.repeat && (code == SDLK_RETURN || code == SDLK_KP_ENTER) && !(key.keysym.mod & KMOD_ALT))
            return eng::TextInput::deliverDone();
    }
    if (key.repeat) return;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
        setFullscreen(!fullscreen);
    } else if (code == SDLK_ESCAPE && !minimised && !mouseDown) {
        // The dispatcher drops it during a fade, as it drops taps.
        if (auto* touches = eng::Director::getInstance().getTouchDispatcher()) touches->backPressed();
    }
}

void DesktopGame::Impl::setFullscreen(bool on) {
    if (on == fullscreen) return;
    if (on) rememberWindowed();
    if (SDL_SetWindowFullscreen(surface->getWindow(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        eng::logTagged(kTag, "cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    fullscreen = on;
    // Without a window manager nothing gives the old size back: put it back ourselves.
    if (!on && windowed) {
        SDL_SetWindowSize(surface->getWindow(), windowed->width, windowed->height);
        placeClientAt(surface->getWindow(), windowed->x, windowed->y);
    }
    lastMouseMoveMs = SDL_GetTicks64();
    eng::logTagged(kTag, "fullscreen %s", on ? "on" : "off");
    updateFrameSize();
}

void DesktopGame::Impl::rememberWindowed() {
    SDL_Window* window = surface ? surface->getWindow() : nullptr;
    if (!window || fullscreen) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    WindowPlacement p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) windowed = p;
}

void DesktopGame::Impl::restorePlacement() {
    if (placementPath.empty()) return;
    auto p = WindowPlacement::load(placementPath);
    if (!p) return;
    // A place on a screen that is no longer there would open the window out of sight.
    bool onSomeDisplay = false;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        SDL_Rect title{p->x, p->y, std::min(p->width, 64), std::min(p->height, 32)};
        if (SDL_HasIntersection(&bounds, &title)) onSomeDisplay = true;
    }
    SDL_Window* window = surface->getWindow();
    SDL_SetWindowSize(window, p->width, p->height);
    if (onSomeDisplay) placeClientAt(window, p->x, p->y);
    updateFrameSize();
}

// The place kept is the client area's (what SDL_GetWindowPosition reports). SDL takes the
// frame's top and left edges off a place it is given once it knows them; a window just made
// has no edges known yet, and the window manager puts its frame at the place: the window would
// creep down and right by the edges at every start. So the place is asked for again once the
// first move shows the edges (settlePlace).
void DesktopGame::Impl::placeClientAt(SDL_Window* window, int x, int y) {
    SDL_SetWindowPosition(window, x, y);
    int top = 0, left = 0;
    const bool edgesKnown = SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0 && (top > 0 || left > 0);
    if (edgesKnown) pendingPlace.reset();
    else pendingPlace = PendingPlace{x, y, kPlaceSettleMoves};
}

void DesktopGame::Impl::settlePlace() {
    SDL_Window* window = surface ? surface->getWindow() : nullptr;
    if (!pendingPlace || !window || fullscreen) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const int dx = x - pendingPlace->x, dy = y - pendingPlace->y;
    if (dx == 0 && dy == 0) {
        pendingPlace.reset();
        return;
    }
    // Off by a frame's edges (not a move of the window manager's own, such as centring): by
    // now SDL knows the edges and takes them off itself, so the same place is asked again.
    if (dx >= 0 && dy >= 0 && dx <= kMostFrameEdge && dy <= kMostFrameEdge) {
        SDL_SetWindowPosition(window, pendingPlace->x, pendingPlace->y);
        eng::logTagged(kTag, "window frame edges %d, %d: the place is asked for again", dx, dy);
        pendingPlace.reset();
        return;
    }
    if (--pendingPlace->movesLeft <= 0) pendingPlace.reset();
}

void DesktopGame::Impl::updateCursor() {
    const bool show = !fullscreen || SDL_GetTicks64() - lastMouseMoveMs < kCursorHideMs;
    if (show == cursorShown) return;
    cursorShown = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopGame::Impl::dumpTree() {
    lastTreeDump = eng::Director::getInstance().getTotalFrames();
    // Two design points in window pixels let a reader map any point: x' = a.x + p.x * (b.x - a.x).
    eng::View* view = eng::Director::getInstance().getView();
    const eng::Vec2 a = view ? view->designToPixel({0, 0}) : eng::Vec2();
    const eng::Vec2 b = view ? view->designToPixel({1, 1}) : eng::Vec2(1, 1);
    const eng::Texture::Memory pictures = eng::Texture::memoryInUse();
    nlohmann::ordered_json doc = {{"frame", lastTreeDump},
                                  {"framesDrawn", framesDrawn},
                                  {"window", {surface->getPixelWidth(), surface->getPixelHeight()}},
                                  {"fullscreen", fullscreen},
                                  {"pointToPixel", {a.x, a.y, b.x, b.y}},
                                  {"pictureBytes", {{"pixels", pictures.pixels}, {"copies", pictures.copies}}},
                                  {"scene", host::runningSceneJson()}};
    // Renamed into place so that a reader never sees half a file.
    const std::string tmp = options.treeDump + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) == 0 && ok) std::rename(tmp.c_str(), options.treeDump.c_str());
    }
}

} // namespace yomineko
