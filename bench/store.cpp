// Progress store: the delete-all's 2,004 writes one commit each, the same in one
// transaction, and a single read. Targets: <= 5 ms in one transaction, <= 5 us a read. Each
// commit is synced to the disk (a power cut loses no acknowledged answer), so 2,004 commits
// one by one cost 2,004 syncs (about 350 ms on an ext4 VM disk, 10 ms before the syncs): the
// game never makes them so, it commits a few times a minute and a record in one transaction.
// On a full family store (bench/support/FamilyStore: four children, six grades played,
// 1,800 words in boxes, a year of day counts): the delete-all <= 2 ms, the due-word count of
// all six grades <= 0.5 ms, one grade's records (its drills' stamps and its cards) read back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/FamilyStore.h"
#include "engine/platform/UserStore.h"
#include "game/common/Curriculum.h"
#include "game/common/RecordKeys.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/review/ReviewRecords.h"

namespace {

// A store in a fresh temp directory for the whole run, removed at exit.
class StoreDir {
public:
    StoreDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // then holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "yk-bench-store-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        eng::UserStore::getInstance().open(path_);
    }
    ~StoreDir() {
        eng::UserStore::getInstance().close();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

// The first call opens the store and later calls do nothing more. Benchmarks call it before
// touching UserStore, so any of them can be run alone through a filter.
StoreDir& storeDir() {
    static StoreDir dir;
    return dir;
}

// The 2,004 keys of a delete-all, formatted once.
const std::vector<std::string>& resetKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int g = yomineko::curriculum::kFirstGrade; g <= yomineko::curriculum::kLastGrade; ++g) {
            const std::vector<std::string> grade = yomineko::keys::gradeRecordKeys(g);
            k.insert(k.end(), grade.begin(), grade.end());
        }
        return k;
    }();
    return keys;
}

void BM_SingleCommittedWrites2004(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    const auto& keys = resetKeys();
    int v = 0;
    for (auto _ : state) {
        // A new value for each pass, so that no pass merely repeats what the previous one wrote.
        ++v;
        // No transaction is open here, so each write is committed by itself.
        for (const auto& k : keys) store.setIntegerForKey(k, v);
    }
    state.counters["writes"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_SingleCommittedWrites2004)->Unit(benchmark::kMillisecond);

void BM_WritesInOneTransaction2004(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    const auto& keys = resetKeys();
    int v = 0;
    for (auto _ : state) {
        ++v;
        // The transaction lives for one iteration, so opening it, committing it and destroying it
        // are all part of the measured time.
        eng::UserStore::Transaction t(store);
        for (const auto& k : keys) store.setIntegerForKey(k, v);
        t.commit();
    }
}
BENCHMARK(BM_WritesInOneTransaction2004)->Unit(benchmark::kMillisecond);

// The game's own delete-all, through SaveData (formats its keys as it goes).
void BM_ResetAllGrades(benchmark::State& state) {
    storeDir();
    // Unlike the two benchmarks above, this one includes the cost of building the keys.
    for (auto _ : state) yomineko::SaveData::resetAllGrades();
}
BENCHMARK(BM_ResetAllGrades)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    // Written before timing so that the loop measures a key that is present. It is also among the
    // reset keys, for grade 3, drill 7, question 10.
    store.setIntegerForKey("question3_7_10_is_clear", 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("question3_7_10_is_clear"));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

void BM_ReadAbsent(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    // No benchmark here writes this key, so the loop times a lookup that finds nothing.
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("never-written"));
}
BENCHMARK(BM_ReadAbsent)->Unit(benchmark::kMicrosecond);

// The full family, made once for the benchmarks below (its store open); the temp store of
// the benchmarks above is closed first.
yomineko::bench::FamilyStore& family() {
    static yomineko::bench::FamilyStore* made = [] {
        eng::UserStore::getInstance().close();
        return new yomineko::bench::FamilyStore(true);
    }();
    return *made;
}

void BM_ResetAllGradesFullStore(benchmark::State& state) {
    auto& f = family();
    for (auto _ : state) {
        state.PauseTiming();
        f.restoreFirstStore();
        state.ResumeTiming();
        yomineko::SaveData::resetAllGrades();
    }
    f.restoreFirstStore();
}
BENCHMARK(BM_ResetAllGradesFullStore)->Unit(benchmark::kMillisecond)->Iterations(60);

// The due words of every grade, counted as the drill menu counts them: changed:0 on a store
// unchanged since the last count, changed:1 with a key written before each count (untimed),
// so that every grade's cards are read again; BM_DueWordsSixGradesFullStore lists them.
void BM_DueCountSixGradesFullStore(benchmark::State& state) {
    family();
    const bool changed = state.range(0) != 0;
    int due = 0, v = 0;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            eng::UserStore::getInstance().setIntegerForKey("selectedDrill", ++v % 30);
            state.ResumeTiming();
        }
        due = 0;
        for (int g = yomineko::curriculum::kFirstGrade; g <= yomineko::curriculum::kLastGrade; ++g)
            due += yomineko::ReviewRecords::dueCount(g, yomineko::bench::FamilyStore::kToday);
        benchmark::DoNotOptimize(due);
    }
    state.counters["due_words"] = static_cast<double>(due);
}
BENCHMARK(BM_DueCountSixGradesFullStore)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DueWordsSixGradesFullStore(benchmark::State& state) {
    family();
    size_t due = 0;
    for (auto _ : state) {
        due = 0;
        for (int g = yomineko::curriculum::kFirstGrade; g <= yomineko::curriculum::kLastGrade; ++g)
            due += yomineko::ReviewRecords::dueWords(g, yomineko::bench::FamilyStore::kToday, -1).size();
        benchmark::DoNotOptimize(due);
    }
    state.counters["due_words"] = static_cast<double>(due);
}
BENCHMARK(BM_DueWordsSixGradesFullStore)->Unit(benchmark::kMillisecond);

// What the drill menu reads of one grade: its drills' stamps, the plate's keys and the due words.
void BM_GradeRecordsFullStore(benchmark::State& state) {
    family();
    namespace keys = yomineko::keys;
    using yomineko::SaveData;
    constexpr int g = 6;
    for (auto _ : state) {
        int sum = 0;
        for (int d = 1; d <= yomineko::curriculum::drillsOf(g); ++d) sum += SaveData::loadIntf(keys::kDrillLevelFormat, g, d);
        sum += SaveData::loadIntf(keys::kCatStatusFormat, g) + SaveData::loadIntf(keys::kOldTotalFormat, g) +
               SaveData::loadIntf(keys::kOldTotalScoreFormat, g) + SaveData::loadIntf(keys::kGradeClearFormat, g);
        sum += yomineko::ReviewRecords::dueCount(g, yomineko::bench::FamilyStore::kToday);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GradeRecordsFullStore)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
