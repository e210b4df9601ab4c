// The whole game played once through every scene, first visits included (a fresh process,
// fresh store): the cost of each update (director step with its touches, drawing left out),
// printed per scene as max, 99th percentile and median. BM_PlayDrawn draws every frame into
// the QA driver's offscreen surface as well and reports the process's peak resident memory;
// run it in a process of its own (--benchmark_filter=BM_PlayDrawn) for a clean peak. It also
// times each frame's drawing (software renderer, 640 x 960) and counts its overdraw (pixels
// written over the frame's pixels), with the worst frames and the scene they were in.
// Targets: worst update <= 2 ms, 99th percentile <= 0.1 ms, peak RSS drawn <= 60 MB,
// every frame drawn in <= 8 ms, no frame over 2 screens of pixels.
// BM_MenuTapFullStore: the tap on the home screen's grade button, which builds the drill
// menu, on a copy of the full family store (bench/support/FamilyStore), with the store's
// pages warm and cold (dropped from the system's cache, the store reopened, before each tap).
// Targets: <= 1 ms warm, <= 3 ms cold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "bench/support/FamilyStore.h"
#include "bench/support/ScriptedPlay.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/UserStore.h"
#include "engine/ui/MenuItem.h"
#include "game/title/MainScene.h"
#include "hosts/common/ShownItems.h"
#include "engine/core/Director.h"
#include "engine/core/ScenePreloader.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/headless/QaSession.h"

namespace {

namespace qa = yomineko::qa;
using yomineko::bench::ScriptedPlay;

// Kilobytes of a /proc/self/status field (VmHWM: peak resident, VmRSS: now).
double statusKilobytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stod(line.substr(prefix.size()));
    return 0;
}

void report(benchmark::State& state, const ScriptedPlay& play, const char* title) {
    std::cout << "\n" << title << "\n" << play.table();
    // Files read in the middle of a scene (not listed ahead): each one a possible hitch.
    const auto& late = eng::Director::getInstance().getPreloader()->getLateLoads();
    std::cout << "late loads: " << late.size() << "\n";
    for (const std::string& load : late) std::cout << "  " << load << "\n";
    std::cout << std::flush;
    state.counters["late_loads"] = static_cast<double>(late.size());
    for (const auto& [scene, f] : play.figures()) {
        if (scene != "all") continue;
        state.counters["max_us"] = f.max;
        state.counters["max_step_alone_us"] = f.maxStep;
        state.counters["p99_us"] = f.p99;
        state.counters["median_us"] = f.median;
        state.counters["steps"] = static_cast<double>(f.steps);
    }
}

// Each drawn frame: its drawing time and its overdraw, with the step and scene it showed.
struct DrawnFrame {
    double millis = 0, overdraw = 0;
    unsigned long step = 0;
    std::string scene;
};

double percentileOf(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// Draws the frame, timed, and files its figures.
void drawTimed(std::vector<DrawnFrame>& frames) {
    eng::Director& director = eng::Director::getInstance();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    director.drawFrame();
    const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const eng::Renderer* renderer = director.getRenderer();
    DrawnFrame f;
    f.millis = millis;
    if (renderer && renderer->getFramePixels() > 0) f.overdraw = renderer->getPixelsDrawn() / renderer->getFramePixels();
    f.step = director.getTotalFrames();
    f.scene = yomineko::host::sceneName(director.getRunningScene());
    frames.push_back(std::move(f));
}

void reportDrawing(benchmark::State& state, const std::vector<DrawnFrame>& frames) {
    std::vector<double> millis, overdraw;
    for (const DrawnFrame& f : frames) {
        millis.push_back(f.millis);
        overdraw.push_back(f.overdraw);
    }
    std::cout << "drawing of " << frames.size() << " frames: max " << percentileOf(millis, 1.0) << " ms, p99 "
              << percentileOf(millis, 0.99) << " ms, median " << percentileOf(millis, 0.5) << " ms; overdraw max "
              << percentileOf(overdraw, 1.0) << ", p99 " << percentileOf(overdraw, 0.99) << ", median "
              << percentileOf(overdraw, 0.5) << " screens\n";
    // The slowest frames and the most overdrawn ones, with where they were.
    auto worst = [&](auto key, const char* what) {
        std::vector<const DrawnFrame*> sorted;
        for (const DrawnFrame& f : frames) sorted.push_back(&f);
        std::sort(sorted.begin(), sorted.end(), [&](const DrawnFrame* a, const DrawnFrame* b) { return key(*a) > key(*b); });
        std::cout << what << ":\n";
        for (size_t i = 0; i < sorted.size() && i < 5; ++i)
            std::printf("  step %6lu  %-16s %7.2f ms  %5.2f screens\n", sorted[i]->step, sorted[i]->scene.c_str(),
                        sorted[i]->millis, sorted[i]->overdraw);
        std::fflush(stdout);
    };
    worst([](const DrawnFrame& f) { return f.millis; }, "slowest frames");
    worst([](const DrawnFrame& f) { return f.overdraw; }, "most overdrawn frames");
    state.counters["draw_max_ms"] = percentileOf(millis, 1.0);
    state.counters["draw_p99_ms"] = percentileOf(millis, 0.99);
    state.counters["draw_median_ms"] = percentileOf(millis, 0.5);
    state.counters["overdraw_max"] = percentileOf(overdraw, 1.0);
    state.counters["overdraw_p99"] = percentileOf(overdraw, 0.99);
}

qa::QaOptions options() {
    qa::QaOptions o;
    o.resourceDir = YK_RESOURCE_DIR;
    return o;
}

void BM_Play(benchmark::State& state) {
    for (auto _ : state) {
        qa::QaSession session(options());
        ScriptedPlay play(session, {});
        std::string error;
        if (!play.run(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        report(state, play, "updates of the play (drawing left out), first visits included:");
    }
}
BENCHMARK(BM_Play)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlayDrawn(benchmark::State& state) {
    const double before = statusKilobytes("VmHWM");
    for (auto _ : state) {
        qa::QaSession session(options());
        std::vector<DrawnFrame> frames;
        ScriptedPlay play(session, [&frames] { drawTimed(frames); });
        std::string error;
        if (!play.run(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        report(state, play, "updates of the play with every frame drawn (drawing timed on its own):");
        reportDrawing(state, frames);
        state.counters["rss_end_MB"] = statusKilobytes("VmRSS") / 1024.0;
    }
    state.counters["peak_rss_MB"] = statusKilobytes("VmHWM") / 1024.0;
    state.counters["peak_rss_before_MB"] = before / 1024.0;
}
BENCHMARK(BM_PlayDrawn)->Iterations(1)->Unit(benchmark::kSecond);

// Drops the file's pages from the system's cache (it has no unwritten ones: the store is closed).
void dropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void menuTap(benchmark::State& state, bool cold) {
    static yomineko::bench::FamilyStore family(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "yk-bench-tap-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data()) ? pattern : "";
    if (dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    family.copyTo(dir);
    qa::QaOptions o = options();
    o.dataDir = dir;
    o.day = yomineko::bench::FamilyStore::kToday;
    {
        qa::QaSession session(o);
        if (!session.run("set whereFrom 2\nstart main\nwait 3")) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        eng::Director& director = eng::Director::getInstance();
        eng::UserStore& store = eng::UserStore::getInstance();
        for (auto _ : state) {
            state.PauseTiming();
            if (cold) {
                store.close();
                for (const char* file : {"progress.sqlite", "progress.sqlite-wal"}) dropFromCache(dir + "/" + file);
                store.open(dir);
            }
            eng::MenuItem* button = yomineko::host::topmostShownItem(yomineko::host::ItemBy::Picture, "menu1.png");
            if (!button) {
                state.SkipWithError("no grade button on the home screen");
                break;
            }
            const eng::Size& size = button->getContentSize();
            const eng::Vec2 at = button->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
            eng::TouchDispatcher* touches = director.getTouchDispatcher();
            state.ResumeTiming();
            touches->touchBegan(0, at);
            touches->touchEnded(0, at);
            director.step();
            state.PauseTiming();
            // Through the fade to the drill menu, then home again.
            for (int i = 0; i < 60; ++i) director.step();
            const bool onMenu = yomineko::host::sceneName(director.getRunningScene()) == "MenuScene";
            director.replaceScene(yomineko::MainScene::createScene());
            for (int i = 0; i < 60; ++i) director.step();
            state.ResumeTiming();
            if (!onMenu) {
                state.SkipWithError("the tap did not open the drill menu");
                break;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_MenuTapFullStore(benchmark::State& state) { menuTap(state, state.range(0) != 0); }
BENCHMARK(BM_MenuTapFullStore)->ArgName("cold")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
