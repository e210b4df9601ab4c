// Quiz costs: one frame of a question in play (the per-frame callback alone, and a whole
// director step with the fish actions), and a whole drill of ten questions played through
// the QA driver.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/content/DataString.h"
#include "game/quiz/DetailScene.h"
#include "game/quiz/QuizRules.h"
#include "hosts/headless/QaSession.h"

namespace {

using yomineko::DetailScene;
namespace qa = yomineko::qa;
namespace quiz = yomineko::quiz;

constexpr const char* kPresets = "set selectedGrade 1\nset selectedDrill 1\nset guide 1\n";
// Frames of one question before its tenth bell ends it.
constexpr int kFramesInPlay = 740;

std::unique_ptr<qa::QaSession> quizSession() {
    qa::QaOptions options;
    options.resourceDir = YK_RESOURCE_DIR;
    auto session = std::make_unique<qa::QaSession>(options);
    session->run(std::string(kPresets) + "start quiz\nframes 1");
    return session;
}

DetailScene* runningQuiz(qa::QaSession& session) {
    for (eng::Node* c : session.runningScene()->getChildren())
        if (auto* q = dynamic_cast<DetailScene*>(c)) return q;
    return nullptr;
}

// The per-frame callback of a question in play: fish arriving, bells, decoration.
void BM_QuizUpdate(benchmark::State& state) {
    auto session = quizSession();
    eng::Scene* scene = session->runningScene();
    eng::RefPtr<DetailScene> layer(runningQuiz(*session));
    layer->unscheduleUpdate();
    int frames = 0;
    for (auto _ : state) {
        layer->update(1.f / 60.f);
        if (++frames == kFramesInPlay) {
            state.PauseTiming();
            scene->removeChild(layer.get(), true);
            layer = eng::RefPtr<DetailScene>(DetailScene::create());
            scene->addChild(layer.get());
            layer->unscheduleUpdate();
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_QuizUpdate)->Unit(benchmark::kMicrosecond);

// A whole director step while a question is in play (callbacks, fish and cloud actions).
void BM_QuizStep(benchmark::State& state) {
    auto session = quizSession();
    auto& director = eng::Director::getInstance();
    for (auto _ : state) {
        director.step();
        DetailScene* q = runningQuiz(*session);
        if (q && q->getFrameCount() >= kFramesInPlay) {
            state.PauseTiming();
            director.replaceScene(DetailScene::createScene());
            director.step();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_QuizStep)->Unit(benchmark::kMicrosecond);

// Ten questions answered right, then the result, through the QA driver's script commands.
void BM_FullDrill(benchmark::State& state) {
    for (auto _ : state) {
        auto session = quizSession();
        for (int q = 1; q <= 10; ++q) {
            DetailScene* quizLayer = runningQuiz(*session);
            session->run("frames " + std::to_string(100 - quizLayer->getFrameCount()));
            const std::string key = eng::format("q%d", quiz::recordNumber(1, q));
            const char* value = yomineko::DataString(key.c_str(), 1, nullptr);
            for (const auto& c : quiz::eachChar(quiz::recordFields(value)[1])) session->run("tap-text " + c);
            session->run("frames 150");
        }
        session->run("frames 62");
        if (session->key("question1-1") != 3) state.SkipWithError("the drill did not end with stamp 3");
        state.counters["gameSeconds"] = static_cast<double>(session->frame()) / 60.0;
    }
}
BENCHMARK(BM_FullDrill)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
