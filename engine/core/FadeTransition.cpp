#include "engine/core/FadeTransition.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/Quad.h"

namespace eng {

FadeTransition* FadeTransition::create(float seconds, Scene* scene) {
    if (!scene) return nullptr;
    auto* t = new FadeTransition();
    if (t->initWithSeconds(seconds, scene)) return static_cast<FadeTransition*>(t->autorelease());
    delete t;
    return nullptr;
}

bool FadeTransition::initWithSeconds(float seconds, Scene* scene) {
    if (!initWithScene(scene)) return false;
    duration_ = std::max(0.f, seconds);
    return true;
}

// Within a hair of its length: the steps' float sum may fall just short.
bool FadeTransition::isDone() const { return elapsed_ >= duration_ - 1e-5f; }

void FadeTransition::onEnter() {
    Scene::onEnter();
    elapsed_ = 0.f;
    if (TouchDispatcher* td = Director::getInstance().getTouchDispatcher()) td->setEnabled(false);
    if (Scene* out = getOutScene()) out->onExitTransitionDidStart();
    // The new scene runs from the start of the fade: its timers and actions begin now.
    getInScene()->onEnter();
    scheduleUpdate();
}

void FadeTransition::onExit() {
    Scene::onExit();
    unscheduleUpdate();
    if (TouchDispatcher* td = Director::getInstance().getTouchDispatcher()) td->setEnabled(true);
    if (Scene* out = getOutScene(); out && out->isRunning()) out->onExit();
    if (Scene* in = getInScene(); in->isRunning()) in->onEnterTransitionDidFinish();
}

void FadeTransition::update(float dt) {
    elapsed_ += dt;
    changedLook(); // the black cover changes every step
}

void FadeTransition::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    // First half: the old scene darkens to black; second half: the new one comes out of it.
    const float half = duration_ * 0.5f;
    float black = 1.f;
    Scene* shown = nullptr;
    if (half <= 0.f) {
        shown = getInScene();
        black = 0.f;
    } else if (elapsed_ < half) {
        shown = getOutScene();
        black = elapsed_ / half;
    } else {
        shown = getInScene();
        black = 1.f - std::min(1.f, (elapsed_ - half) / half);
    }
    if (shown) shown->visit(renderer, parentToWorld, parentOpacity);
    if (black <= 0.f) return;
    const Size win = Director::getInstance().getWinSize();
    const Vec2 corners[4] = {{0.f, 0.f}, {win.width, 0.f}, {win.width, win.height}, {0.f, win.height}};
    addQuad(renderer, nullptr, parentToWorld, corners, nullptr, Color4B(0, 0, 0, unitToByte(black)));
}

} // namespace eng
