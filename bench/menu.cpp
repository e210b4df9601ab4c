// The drill menu during the feeding sequence: the cost of one frame's update (scheduler,
// actions, one-shot callbacks, store writes), drawing left out. Points 6 to 9 at cat status
// 3, so the frames cover the fish falling and flying, the plate, the cat eating and the item
// window; the scene is built anew (not timed) once the sequence is over.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "game/app/AppDelegate.h"
#include "game/common/SaveData.h"
#include "game/menu/MenuScene.h"

namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 960;
constexpr int kGrade = 2;
constexpr int kFeedingFrames = 678; // 11.3 s at 60 steps a second

class MenuFirst : public yomineko::AppDelegate {
protected:
    eng::Scene* createFirstScene() override { return yomineko::MenuScene::createScene(); }
};

// Points 6 to 9, just back from a drill: the plate fills and the cat eats.
void writeFeedingStore() {
    using yomineko::SaveData;
    SaveData::saveInt("selectedGrade", kGrade);
    SaveData::resetGrade(kGrade);
    for (int d = 1; d <= 3; ++d) SaveData::saveIntf(3, "question%d-%d", kGrade, d);
    SaveData::saveIntf(6, "oldTotalScore%d", kGrade);
    SaveData::saveIntf(6, "oldtotal%d", kGrade);
    SaveData::saveIntf(3, "catstatus%d", kGrade);
    SaveData::saveInt("back", 1);
}

// The game's log lines are part of the cost, their printing to the terminal is not.
class DiscardLog : public eng::LogSink {
public:
    void write(const eng::LogLine&) override {}
};

struct Stage {
    Stage() {
        eng::Log::addSink(sink);
        std::string pattern = (std::filesystem::temp_directory_path() / "yomineko-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dataDir = pattern;
        eng::FileUtils::getInstance().setResourceRoot(YK_RESOURCE_DIR);
        eng::UserStore::getInstance().open(dataDir);
        eng::Random::install(std::make_unique<eng::SeededRandom>(1));
        eng::View* view = eng::View::create("bench");
        view->setFrameSize(kFrameWidth, kFrameHeight);
        eng::Director::getInstance().setView(view);
        writeFeedingStore();
        app.initGLContextAttrs();
        app.applicationDidFinishLaunching();
        eng::Director::getInstance().step();
    }
    ~Stage() {
        eng::Director::reset();
        eng::UserStore::getInstance().close();
        eng::Random::install(nullptr);
        eng::Log::removeSink(sink);
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    }
    void rebuild() {
        writeFeedingStore();
        eng::Director::getInstance().replaceScene(yomineko::MenuScene::createScene());
        eng::Director::getInstance().step();
    }
    std::shared_ptr<eng::LogSink> sink = std::make_shared<DiscardLog>();
    std::string dataDir;
    MenuFirst app;
};

void BM_MenuFrameDuringFeeding(benchmark::State& state) {
    Stage stage;
    eng::Director& director = eng::Director::getInstance();
    int frame = 0;
    for (auto _ : state) {
        director.step();
        if (++frame == kFeedingFrames) {
            state.PauseTiming();
            stage.rebuild();
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["frames_per_sequence"] = kFeedingFrames;
}
BENCHMARK(BM_MenuFrameDuringFeeding)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
