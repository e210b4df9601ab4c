/*
 * Builds a family's progress in a temporary folder through the game's own saving calls, and can
 * put the first child's store back as it was made. The constructor switches to each child in turn
 * and plays all the grades, then closes the store and sets a copy of its file aside.
 * restoreFirstStore swaps that copy back in and leaves the store open. Opening and closing go
 * through the one shared UserStore instance, which the destructor closes before it deletes the
 * folder.
 */
#include "bench/support/FamilyStore.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserStore.h"
#include "game/common/Curriculum.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/family/Family.h"
#include "game/review/ReviewBook.h"
#include "game/review/ReviewRecords.h"

namespace yomineko::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[] = {"Hana", "Sora", "Riku", "Yui"};
constexpr int kDaysPlayed = 365;
constexpr int kMostReviews = 5; // a word answered in up to five reviews after its miss

// Every grade of the child whose store is open, played through the game's saving code.
void playEveryGrade() {
    int word = 0;
    for (int g = curriculum::kFirstGrade; g <= curriculum::kLastGrade; ++g) {
        for (int d = 1; d <= curriculum::drillsOf(g); ++d) {
            SaveData::Batch drill;
            for (int q = 1; q <= curriculum::kQuestionsPerDrill; ++q, ++word) {
                // The word number runs on across drills and grades, which spreads misses and
                // reviews over the year. Word 5 is missed on day 20185 - 365 + 5 = 19825 and gets
                // 5 % 6 = 5 reviews, on days 19827, 19829, 19833, 19841 and 19857.
                const int missDay = FamilyStore::kToday - kDaysPlayed + word % kDaysPlayed;
                ReviewRecords::recordMiss(g, d, q, missDay);
                SaveData::countAnswerToday(missDay);
                const int reviews = word % (kMostReviews + 1);
                for (int r = 1; r <= reviews; ++r) {
                    // The doubling gaps may not pass today: word 364, missed on day 20184, has its
                    // four reviews all held to 20185.
                    const int day = std::min(FamilyStore::kToday, missDay + (1 << r));
                    ReviewRecords::recordClear(g, d, q, true, day);
                    SaveData::countAnswerToday(day);
                }
            }
            SaveData::saveIntf(3, keys::kDrillLevelFormat, g, d);
            drill.commit();
        }
    }
}

} // namespace

FamilyStore::FamilyStore(bool keepOpen) {
    std::string pattern = (fs::temp_directory_path() / "yk-bench-family-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) ? pattern : (fs::temp_directory_path() / "yk-bench-family").string();
    fs::create_directories(folder_);
    eng::FileUtils::getInstance().setResourceRoot(YK_RESOURCE_DIR);
    eng::UserStore& store = eng::UserStore::getInstance();
    store.open(folder_);
    Family::attach();
    for (int c = 1; c < kMaxChildren; ++c) Family::add(kNames[c], c);
    // Counts down so that slot 0 is played last and is the current child when the store closes.
    for (int slot = kMaxChildren - 1; slot >= 0; --slot) {
        Family::switchTo(slot);
        playEveryGrade();
    }
    store.close();
    // Lies beside the folder, not in it, so copyTo leaves it out and the destructor removes it
    // separately.
    pristine_ = folder_ + ".first.sqlite";
    fs::copy_file(firstStoreFile(), pristine_, fs::copy_options::overwrite_existing);
    if (keepOpen) store.open(folder_);
}

FamilyStore::~FamilyStore() {
    eng::UserStore::getInstance().close();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::remove(pristine_, ec);
}

std::string FamilyStore::firstStoreFile() const { return (fs::path(folder_) / "progress.sqlite").string(); }

void FamilyStore::copyTo(const std::string& to) const {
    fs::create_directories(to);
    fs::copy(folder_, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void FamilyStore::restoreFirstStore() const {
    eng::UserStore& store = eng::UserStore::getInstance();
    store.close();
    std::error_code ec;
    // SQLite's side files belong to the replaced database; a leftover log must not be applied to
    // the restored one.
    for (const char* side : {"-wal", "-shm"}) fs::remove(firstStoreFile() + side, ec);
    fs::copy_file(pristine_, firstStoreFile(), fs::copy_options::overwrite_existing);
    store.open(folder_);
}

} // namespace yomineko::bench
