// Engine core costs: one frame of 2,000 moving, fading sprites; one-shot scheduling among many.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/action/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/schedule/Scheduler.h"

namespace {

constexpr int kSprites = 2000;

// Leaves a running scene with count animated sprites, starting from a reset director so nothing
// from an earlier benchmark adds to the step.
void buildSpriteScene(int count) {
    eng::Director::reset();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance().runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        // Positions wrap by index: sprite 500 stands at (180, 20). Each loop lasts 40 s, and its
        // second move undoes the first, so sprites don't drift however many steps are measured.
        eng::Sprite* s = eng::Sprite::create();
        s->setPosition(static_cast<float>(i % 320), static_cast<float>(i % 480));
        // Long enough never to finish while measured.
        s->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(10.f, eng::Vec2(30.f, -20.f)), eng::FadeTo::create(10.f, 40),
            eng::MoveBy::create(10.f, eng::Vec2(-30.f, 20.f)), eng::FadeTo::create(10.f, 255))));
        scene->addChild(s);
    }
    // One step before timing keeps first-frame work out of the measured loop.
    eng::Director::getInstance().step();
}

void BM_StepSpritesWithMoveAndFade(benchmark::State& state) {
    buildSpriteScene(static_cast<int>(state.range(0)));
    auto& director = eng::Director::getInstance();
    for (auto _ : state) director.step();
    // Counts sprite updates, not frames: 10 steps of 2,000 sprites make 20,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["sprites"] = static_cast<double>(state.range(0));
    eng::Director::reset();
}
BENCHMARK(BM_StepSpritesWithMoveAndFade)->Arg(kSprites)->Unit(benchmark::kMillisecond);

class Holder : public eng::Node {
public:
    static Holder* create() {
        auto* h = new Holder();
        h->init();
        return static_cast<Holder*>(h->autorelease());
    }
    // Empty, so scheduling it costs nothing beyond the scheduler's own work.
    void fire(float) {}
};

// Schedules and cancels one one-shot while `range` others are pending.
void BM_ScheduleCancelOneShot(benchmark::State& state) {
    eng::Director::reset();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance().runWithScene(scene);
    const int pending = static_cast<int>(state.range(0));
    for (int i = 0; i < pending; ++i) {
        Holder* h = Holder::create();
        scene->addChild(h);
        // Delays differ by a second, and the director is never stepped here, so none comes due.
        h->scheduleOnce(&Holder::fire, 1000.f + static_cast<float>(i));
    }
    Holder* probe = Holder::create();
    scene->addChild(probe);
    for (auto _ : state) {
        // Earlier than every pending delay; cancelling it at once keeps the pending count constant
        // across iterations.
        probe->scheduleOnce(&Holder::fire, 500.f);
        probe->unschedule(&Holder::fire);
    }
    state.SetComplexityN(state.range(0));
    eng::Director::reset();
}
// Runs with 64, 512, 4096 and 32768 pending, then fits how the cost grows.
BENCHMARK(BM_ScheduleCancelOneShot)->RangeMultiplier(8)->Range(64, 32768)->Complexity();

} // namespace

BENCHMARK_MAIN();
