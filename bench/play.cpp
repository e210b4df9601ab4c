// The whole game played once through every scene, first visits included (a fresh process,
// fresh store): the cost of each update (director step with its touches, drawing left out),
// printed per scene as max, 99th percentile and median. BM_PlayDrawn draws every frame into
// the QA driver's offscreen surface as well and reports the process's peak resident memory;
// run it in a process of its own (--benchmark_filter=BM_PlayDrawn) for a clean peak.
// Targets: worst update <= 2 ms, 99th percentile <= 0.1 ms, peak RSS drawn <= 60 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/support/ScriptedPlay.h"
#include "engine/core/Director.h"
#include "engine/core/ScenePreloader.h"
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
        ScriptedPlay play(session, [] { eng::Director::getInstance().drawFrame(); });
        std::string error;
        if (!play.run(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        report(state, play, "updates of the play with every frame drawn (drawing not timed):");
        state.counters["rss_end_MB"] = statusKilobytes("VmRSS") / 1024.0;
    }
    state.counters["peak_rss_MB"] = statusKilobytes("VmHWM") / 1024.0;
    state.counters["peak_rss_before_MB"] = before / 1024.0;
}
BENCHMARK(BM_PlayDrawn)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
