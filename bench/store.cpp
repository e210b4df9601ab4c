// Progress store: the delete-all's 2,004 writes one commit each, the same in one
// transaction, and a single read. Targets: <= 5 ms in one transaction, <= 5 us a read. Each
// commit is synced to the disk (a power cut loses no acknowledged answer), so 2,004 commits
// one by one cost 2,004 syncs (about 350 ms on an ext4 VM disk, 10 ms before the syncs): the
// game never makes them so, it commits a few times a minute and a record in one transaction.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/UserStore.h"
#include "game/common/Curriculum.h"
#include "game/common/RecordKeys.h"
#include "game/common/SaveData.h"

namespace {

// A store in a fresh temp directory for the whole run, removed at exit.
class StoreDir {
public:
    StoreDir() {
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
        ++v;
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
        eng::UserStore::Transaction t(store);
        for (const auto& k : keys) store.setIntegerForKey(k, v);
        t.commit();
    }
}
BENCHMARK(BM_WritesInOneTransaction2004)->Unit(benchmark::kMillisecond);

// The game's own delete-all, through SaveData (formats its keys as it goes).
void BM_ResetAllGrades(benchmark::State& state) {
    storeDir();
    for (auto _ : state) yomineko::SaveData::resetAllGrades();
}
BENCHMARK(BM_ResetAllGrades)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    store.setIntegerForKey("question3_7_10_is_clear", 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("question3_7_10_is_clear"));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

void BM_ReadAbsent(benchmark::State& state) {
    storeDir();
    auto& store = eng::UserStore::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("never-written"));
}
BENCHMARK(BM_ReadAbsent)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
