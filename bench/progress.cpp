// The parents' progress picture on the full family store (bench/support/FamilyStore), drawn
// on the software renderer: BM_ProgressOpen builds the picture on the largest grade (grade 4,
// 202 kanji) and draws its first frame; BM_ProgressTabSwitch taps from another grade's tab to
// the largest grade's, with the frame that shows it. Both on a phone (640 x 960) and a tall
// phone (1080 x 1920). Target: <= 8 ms each, within one frame. The counters split the time
// (ms): building the picture (create / show), the director's step, the drawing; redraw is a
// frame of the picture drawn again unchanged.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/FamilyStore.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/progress/ProgressScene.h"
#include "hosts/headless/QaSession.h"

namespace {

namespace qa = yomineko::qa;
constexpr int kLargestGrade = 4, kOtherGrade = 3;

yomineko::ProgressScene* pictureOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* p = dynamic_cast<yomineko::ProgressScene*>(child)) return p;
    return nullptr;
}

// A QA session at the frame's size on a copy of the full family store, on the home screen.
template <typename Body>
void onFamilyStore(benchmark::State& state, Body body) {
    static yomineko::bench::FamilyStore family(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "yk-bench-progress-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data()) ? pattern : "";
    if (dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    family.copyTo(dir);
    qa::QaOptions o;
    o.resourceDir = YK_RESOURCE_DIR;
    o.dataDir = dir;
    o.day = yomineko::bench::FamilyStore::kToday;
    o.frameWidth = static_cast<int>(state.range(0));
    o.frameHeight = static_cast<int>(state.range(1));
    {
        qa::QaSession session(o);
        if (!session.run("start main\nwait 1")) state.SkipWithError(session.error().c_str());
        else body(state, session);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_ProgressOpen(benchmark::State& state) {
    onFamilyStore(state, [](benchmark::State& st, qa::QaSession&) {
        eng::Director& director = eng::Director::getInstance();
        double a = 0, b = 0, c = 0;
        for (auto _ : st) {
            auto t0 = std::chrono::steady_clock::now();
            director.replaceScene(yomineko::ProgressScene::createScene(kLargestGrade));
            auto t1 = std::chrono::steady_clock::now();
            director.step();
            auto t2 = std::chrono::steady_clock::now();
            director.drawFrame();
            auto t3 = std::chrono::steady_clock::now();
            a += std::chrono::duration<double, std::milli>(t1 - t0).count();
            b += std::chrono::duration<double, std::milli>(t2 - t1).count();
            c += std::chrono::duration<double, std::milli>(t3 - t2).count();
            st.PauseTiming();
            const bool shown = pictureOf(director.getRunningScene()) != nullptr;
            for (int i = 0; i < 3; ++i) director.step();
            st.ResumeTiming();
            if (!shown) {
                st.SkipWithError("the progress picture did not open");
                break;
            }
        }
        st.counters["create"] = a / st.iterations();
        st.counters["step"] = b / st.iterations();
        st.counters["draw"] = c / st.iterations();
    });
}
BENCHMARK(BM_ProgressOpen)->ArgNames({"w", "h"})->Args({640, 960})->Args({1080, 1920})->Iterations(60)
    ->Unit(benchmark::kMillisecond);

void BM_ProgressTabSwitch(benchmark::State& state) {
    onFamilyStore(state, [](benchmark::State& st, qa::QaSession&) {
        eng::Director& director = eng::Director::getInstance();
        director.replaceScene(yomineko::ProgressScene::createScene(kOtherGrade));
        for (int i = 0; i < 3; ++i) director.step();
        yomineko::ProgressScene* picture = pictureOf(director.getRunningScene());
        if (!picture) {
            st.SkipWithError("the progress picture did not open");
            return;
        }
        director.drawFrame();
        double a = 0, b = 0, c = 0;
        const bool firstVisit = st.range(2) != 0;
        for (auto _ : st) {
            if (firstVisit) {
                // A picture just opened on the other grade: nothing of the largest built yet.
                st.PauseTiming();
                director.replaceScene(yomineko::ProgressScene::createScene(kOtherGrade));
                for (int i = 0; i < 3; ++i) director.step();
                director.drawFrame();
                picture = pictureOf(director.getRunningScene());
                st.ResumeTiming();
                if (!picture) {
                    st.SkipWithError("the progress picture did not open");
                    break;
                }
            }
            auto t0 = std::chrono::steady_clock::now();
            picture->showGrade(kLargestGrade);
            auto t1 = std::chrono::steady_clock::now();
            director.step();
            auto t2 = std::chrono::steady_clock::now();
            director.drawFrame();
            auto t3 = std::chrono::steady_clock::now();
            a += std::chrono::duration<double, std::milli>(t1 - t0).count();
            b += std::chrono::duration<double, std::milli>(t2 - t1).count();
            c += std::chrono::duration<double, std::milli>(t3 - t2).count();
            st.PauseTiming();
            picture->showGrade(kOtherGrade);
            director.step();
            director.drawFrame();
            st.ResumeTiming();
        }
        {
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i) director.drawFrame();
            st.counters["redraw"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 20;
        }
        st.counters["show"] = a / st.iterations();
        st.counters["step"] = b / st.iterations();
        st.counters["draw"] = c / st.iterations();
    });
}
BENCHMARK(BM_ProgressTabSwitch)->ArgNames({"w", "h", "first"})->ArgsProduct({{640}, {960}, {0, 1}})
    ->ArgsProduct({{1080}, {1920}, {0, 1}})->Iterations(60)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
