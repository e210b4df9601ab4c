#include "engine/core/Director.h"

#include <cmath>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/ScenePreloader.h"
#include "engine/core/StatsOverlay.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/LoadWatch.h"
#include "engine/render/RedrawFlag.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneTransition.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/schedule/Scheduler.h"

namespace eng {

namespace {
const char* const kActionManagerFunction = "eng.actions";
constexpr int kUploadsPerFrame = 2;
// Pixels of released pictures let go per step: freeing tens of megabytes at once would take
// milliseconds of the step that ends a fade.
constexpr size_t kReleasedBytesPerStep = 4u * 1024u * 1024u;

size_t countNodes(const Node* node) {
    if (!node) return 0;
    size_t n = 1;
    for (const Node* child : node->getChildren()) n += countNodes(child);
    return n;
}
} // namespace

// The director's services; while they are the newest, every node uses them.
struct Director::Impl : NodeServices {
    Impl() {
        scheduler = std::make_unique<Scheduler>();
        actionManager = std::make_unique<ActionManager>();
        touchDispatcher = std::make_unique<TouchDispatcher>();
        ActionManager* am = actionManager.get();
        scheduler->scheduleFunction(kActionManagerFunction, [am](float dt) { am->update(dt); });
        // The caches below report to this director's step count and preloader.
        ScenePreloader* p = preloader.get();
        LoadWatch::install([this] { return totalFrames; },
                           [p](const char* kind, const std::string& name) { p->noteLoad(kind, name); });
        NodeServices::install(this);
    }
    // Nodes freed after this (its own scenes) find no services and forget nothing: what
    // they would forget goes with it.
    ~Impl() {
        if (NodeServices::current() == this) NodeServices::install(nullptr);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Scheduler* getScheduler() override { return scheduler.get(); }
    void addAction(Action* action, Node* target) override { actionManager->addAction(action, target); }
    void removeAction(Action* action) override { actionManager->removeAction(action); }
    void removeActionByTag(int tag, Node* target) override { actionManager->removeActionByTag(tag, target); }
    void removeAllActionsFromTarget(Node* target) override { actionManager->removeAllActionsFromTarget(target); }
    Action* getActionByTag(int tag, const Node* target) const override {
        return actionManager->getActionByTag(tag, target);
    }
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override {
        return actionManager->getNumberOfRunningActionsInTarget(target);
    }
    void forgetActionsOf(Node* target) override { actionManager->forgetTarget(target); }
    void removeListenersForNode(Node* node) override { touchDispatcher->removeListenersForNode(node); }
    Size getDesignSize() const override {
        return view ? view->getDesignResolutionSize() : NodeServices::kDefaultDesignSize;
    }

    // Declared first so they outlive the scenes torn down in ~Impl.
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<ActionManager> actionManager;
    std::unique_ptr<TouchDispatcher> touchDispatcher;
    std::unique_ptr<ScenePreloader> preloader = std::make_unique<ScenePreloader>();
    RefPtr<Scene> running;
    RefPtr<Scene> next;
    bool hasNext = false;
    RefPtr<View> view;
    RefPtr<View> fallbackView;
    float interval = 1.f / 60.f;
    bool animating = true;
    unsigned long totalFrames = 0;
    bool displayStats = false;
    // Step counts at the replaceScene of the pending scene and of the transition now running; once
    // the old scene is gone, pictures not asked for since the new one's request are released.
    unsigned long nextRequestedAt = 0, transitionRequestedAt = 0;
    bool releaseDue = false;
    unsigned long releaseSince = 0;
    std::vector<RefPtr<Texture>> releasing; // dropped from the cache, destroyed a few a step
    std::unique_ptr<StatsOverlay> stats; // while displayStats is on
    RenderSurface* surface = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::function<void(unsigned long)> stepObserver;
    std::function<void(Scene*)> sceneObserver;
};

Director& Director::getInstance() {
    // Never destroyed: nodes released during static destruction still use its services.
    static Director* instance = new Director();
    return *instance;
}

namespace {
// Nodes find the director's services from the start, made before any scene or node.
[[maybe_unused]] const bool kServicesFromStart = (Director::getInstance(), true);
} // namespace

Director::Director() : impl_(std::make_unique<Impl>()) {}

Director::~Director() = default;

// Takes a scene off the stage: exit, clean-up. A transition in progress takes both its
// scenes down.
void Director::tearDown(Scene* scene) {
    if (!scene) return;
    SceneTransition* transition = scene->asTransition();
    if (Director::getInstance().impl_) {
        ScenePreloader& preloader = *Director::getInstance().impl_->preloader;
        preloader.forget(scene);
        if (transition) {
            preloader.forget(transition->getInScene());
            preloader.forget(transition->getOutScene());
        }
    }
    if (transition) {
        RefPtr<SceneTransition> keep(transition);
        if (transition->isRunning()) transition->onExit();
        transition->cleanup();
        for (Scene* inner : {transition->getInScene(), transition->getOutScene()}) {
            if (!inner) continue;
            if (inner->isRunning()) inner->onExit();
            inner->cleanup();
        }
        return;
    }
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    scene->cleanup();
}

void Director::reset() {
    Director& d = getInstance();
    RefPtr<Scene> running = d.impl_->running;
    d.impl_->running.reset();
    d.impl_->next.reset();
    d.impl_->hasNext = false;
    tearDown(running.get());
    running.reset();
    // Fresh services first: objects freed below still call into the director.
    std::unique_ptr<Impl> old = std::move(d.impl_);
    d.impl_ = std::make_unique<Impl>();
    Texture::setContentScale(1.f);
    RedrawFlag::raise();
    old.reset();
    AutoreleasePool::instance().drain();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logTagged("engine", "runWithScene: null scene ignored");
        return;
    }
    if (impl_->running) {
        logTagged("engine", "runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    // Text takes its first milliseconds here, before any frame, not in a scene's first label;
    // so does what the first scene listed ahead.
    Label::startFonts();
    impl_->preloader->sceneChanging();
    impl_->preloader->start(scene);
    impl_->preloader->finish();
    impl_->running = scene;
    RedrawFlag::raise();
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    if (impl_->sceneObserver) impl_->sceneObserver(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logTagged("engine", "replaceScene: null scene ignored");
        return;
    }
    // One scene change a frame, the first asked for: two taps handled in one frame (a drill
    // and the back button) must not build one scene and then show another.
    if (impl_->hasNext) {
        logTagged("engine", "replaceScene: a scene change is already pending; this one is refused");
        return;
    }
    Impl& im = *impl_;
    // What the scene will show starts loading now, while the old one still runs and the fade plays.
    im.preloader->sceneChanging();
    const SceneTransition* transition = scene->asTransition();
    im.preloader->start(transition ? transition->getInScene() : scene);
    im.nextRequestedAt = im.totalFrames;
    im.next = scene;
    im.hasNext = true;
    // Nothing more reaches the scene being left: the next tap would only ask for another change.
    im.touchDispatcher->setEnabled(false);
}

ScenePreloader* Director::getPreloader() const { return impl_ ? impl_->preloader.get() : nullptr; }

Scene* Director::getRunningScene() const { return impl_->running.get(); }

bool Director::isInTransition() const { return impl_->running && impl_->running->asTransition(); }

// The transition has ended (or is cut short): the in-scene takes over, the out-scene goes.
void Director::completeTransition() {
    Impl& im = *impl_;
    const auto observer = im.sceneObserver;
    RefPtr<SceneTransition> transition(im.running->asTransition());
    RefPtr<Scene> in(transition->getInScene());
    RefPtr<Scene> out(transition->getOutScene());
    im.running = in;
    RedrawFlag::raise();
    im.preloader->sceneChanging();
    im.preloader->forget(out.get());
    im.releaseSince = im.transitionRequestedAt;
    im.releaseDue = true;
    transition->onExit(); // exits the out-scene, finishes the in-scene's entry, input back on
    transition->cleanup();
    if (out) out->cleanup();
    transition->releaseOutScene();
    if (observer) observer(in.get());
}

void Director::step() {
    Impl& im = *impl_;
    if (im.animating) {
        if (im.hasNext) {
            RefPtr<Scene> next = im.next;
            im.next.reset();
            im.hasNext = false;
            // Replacing during a transition: it is completed at once, then the new scene follows.
            if (isInTransition()) completeTransition();
            RefPtr<Scene> old = im.running;
            if (next != old) {
                RedrawFlag::raise();
                im.preloader->sceneChanging();
                if (SceneTransition* transition = next->asTransition()) {
                    transition->setOutScene(old.get());
                    im.running = next;
                    im.transitionRequestedAt = im.nextRequestedAt;
                    transition->onEnter();
                    transition->onEnterTransitionDidFinish();
                } else {
                    im.running = next;
                    im.releaseSince = im.nextRequestedAt;
                    im.releaseDue = true;
                    tearDown(old.get());
                    next->onEnter();
                    next->onEnterTransitionDidFinish();
                    if (im.sceneObserver) im.sceneObserver(next.get());
                }
            }
            // A transition keeps input off until it ends.
            if (!isInTransition()) im.touchDispatcher->setEnabled(true);
        }
        im.preloader->step();
        im.scheduler->update(im.interval);
        if (const SceneTransition* transition = im.running ? im.running->asTransition() : nullptr)
            if (transition->isDone()) completeTransition();
        ++im.totalFrames;
        if (im.stats) im.stats->countStep(im.interval);
        if (im.stepObserver) im.stepObserver(im.totalFrames);
    }
    AutoreleasePool::instance().drain();
    if (im.releaseDue) {
        // The old scene is gone with the pool: what only the caches still hold goes too.
        // Sheets first, as their frames hold their pictures.
        im.releaseDue = false;
        SpriteFrameCache::getInstance().removeUnusedSheets(im.releaseSince);
        for (RefPtr<Texture>& t : TextureCache::getInstance().takeUnusedTextures(im.releaseSince))
            im.releasing.push_back(std::move(t));
    }
    size_t released = 0;
    while (!im.releasing.empty() && released < kReleasedBytesPerStep) {
        const Texture& t = *im.releasing.back();
        released += static_cast<size_t>(t.getPixelsWide()) * static_cast<size_t>(t.getPixelsHigh()) * 4u;
        im.releasing.pop_back();
    }
    im.preloader->endFrame(isInTransition());
}

// --- view ---

void Director::setView(View* view) {
    impl_->view = view;
    RedrawFlag::raise();
}

View* Director::getView() const { return impl_->view.get(); }

Size Director::getWinSize() const { return impl_->getDesignSize(); }

Size Director::getVisibleSize() const { return impl_->view ? impl_->view->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return impl_->view ? impl_->view->getVisibleOrigin() : Vec2::ZERO; }

void Director::setContentScaleFactor(float s) {
    if (s > 0.f && std::isfinite(s) && s != Texture::getContentScale()) {
        Texture::setContentScale(s);
        RedrawFlag::raise();
    }
}

float Director::getContentScaleFactor() const { return Texture::getContentScale(); }

// --- time ---

void Director::setAnimationInterval(float seconds) {
    // An endless step would throw every timer and action to its end at once.
    if (seconds > 0.f && std::isfinite(seconds)) impl_->interval = seconds;
}

float Director::getAnimationInterval() const { return impl_->interval; }

void Director::stopAnimation() { impl_->animating = false; }

void Director::startAnimation() {
    impl_->animating = true;
    RedrawFlag::raise();
}

bool Director::isAnimating() const { return impl_->animating; }

unsigned long Director::getTotalFrames() const { return impl_->totalFrames; }

void Director::setDisplayStats(bool on) {
    impl_->displayStats = on;
    if (!on) impl_->stats.reset();
    else if (!impl_->stats) impl_->stats = std::make_unique<StatsOverlay>();
}

bool Director::isDisplayStats() const { return impl_->displayStats; }

void Director::setMeasuredFrameTime(float seconds) {
    if (impl_->stats) impl_->stats->addMeasuredFrameTime(seconds);
}

std::string Director::getStatsText() const { return impl_->stats ? impl_->stats->getText() : std::string(); }

unsigned Director::getStatsRasterCount() const { return impl_->stats ? impl_->stats->getRasterCount() : 0; }

// --- drawing ---

void Director::setRenderSurface(RenderSurface* surface) {
    impl_->surface = surface;
    RedrawFlag::raise();
}

void Director::requestRedraw() {
    if (impl_) RedrawFlag::raise();
}

bool Director::isRedrawNeeded() const { return RedrawFlag::isRaised() || impl_->stats != nullptr; }

RenderSurface* Director::getRenderSurface() const { return impl_->surface; }

void Director::drawFrame() {
    Impl& im = *impl_;
    if (!im.surface) return;
    if (!im.renderer) im.renderer = std::make_unique<Renderer>();
    const View* view = im.view.get();
    if (!view) {
        if (!im.fallbackView) im.fallbackView = View::create("default");
        view = im.fallbackView.get();
    }
    StatsOverlay* stats = im.stats.get();
    if (stats) stats->frameStarted();
    im.renderer->beginFrame(im.surface->getSDLRenderer(), *view);
    if (im.running) im.running->visit(*im.renderer, AffineTransform::identity(), 1.f);
    if (stats) {
        // The scene's own figures, without the overlay's quads.
        im.renderer->flush();
        size_t nodes = countNodes(im.running.get());
        if (const SceneTransition* transition = im.running ? im.running->asTransition() : nullptr)
            nodes += countNodes(transition->getInScene()) + countNodes(transition->getOutScene());
        stats->sceneDrawn(*im.renderer, nodes);
        stats->draw(*im.renderer, view->getVisibleOrigin());
    }
    im.renderer->endFrame();
    im.surface->present();
    // Pictures a new scene will show reach the renderer a few at a time, in frames after
    // this one, not in the frame that first shows them.
    im.preloader->upload(im.surface->getSDLRenderer(), kUploadsPerFrame);
    // What changed while drawing (labels laid out on their first draw) is in this frame.
    RedrawFlag::lower();
}

Renderer* Director::getRenderer() const { return impl_->renderer.get(); }

// The Impl is absent while reset() or the constructor is building one, so callers must be ready
// for null from the service getters.
Scheduler* Director::getScheduler() const { return impl_ ? impl_->scheduler.get() : nullptr; }

ActionManager* Director::getActionManager() const { return impl_ ? impl_->actionManager.get() : nullptr; }

TouchDispatcher* Director::getTouchDispatcher() const { return impl_ ? impl_->touchDispatcher.get() : nullptr; }

void Director::setStepObserver(std::function<void(unsigned long)> observer) { impl_->stepObserver = std::move(observer); }

void Director::setSceneObserver(std::function<void(Scene*)> observer) { impl_->sceneObserver = std::move(observer); }

} // namespace eng
