// The progress store on a failing disk and with damaged files: what is kept, what is said,
// and what is never touched.
#include "engine/platform/UserStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FaultyDisk.h"
#include "PrivateMount.h"
#include "TestSupport.h"

namespace {

using yktest::FaultyDisk;
using yktest::LogCapture;
using yktest::TempDir;
namespace fs = std::filesystem;
using Store = eng::UserStore;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file of a folder with its bytes: "nothing on disk changed" is this staying equal.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = entry.is_regular_file() ? readBytes(entry.path().string()) : "(folder)";
    return files;
}

int filesNamed(const std::string& dir, const std::string& part) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().filename().string().find(part) != std::string::npos;
    return n;
}

// The keys of six full grades, as a child who played everything has them.
std::map<std::string, int> fullProgress() {
    std::map<std::string, int> keys;
    for (int g = 1; g <= 6; ++g) {
        keys["catstatus" + std::to_string(g)] = 10;
        for (int d = 1; d <= 30; ++d) {
            keys["question" + std::to_string(g) + "-" + std::to_string(d)] = 1 + (g + d) % 3;
            for (int q = 1; q <= 10; ++q)
                keys["question" + std::to_string(g) + "_" + std::to_string(d) + "_" + std::to_string(q) + "_is_clear"] = 1;
        }
    }
    return keys;
}

void writeAll(Store& store, const std::map<std::string, int>& keys) {
    Store::Transaction t(store);
    for (const auto& [key, value] : keys) store.setIntegerForKey(key, value);
    t.commit();
}

// The delete-all of the home screen: 2,004 writes in one commit.
void deleteAll(Store& store) {
    Store::Transaction t(store);
    for (int g = 1; g <= 6; ++g)
        for (int i = 0; i < 334; ++i) store.setIntegerForKey("reset" + std::to_string(g) + "_" + std::to_string(i), 0);
    t.commit();
}

// A check run straight on the file as it lies, changing nothing (no WAL, no locks).
std::string rawCheck(const std::string& path, const char* pragma) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + path + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string verdict;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, (std::string("PRAGMA ") + pragma).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
        verdict = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return verdict;
}

class StoreFaults : public ::testing::Test {
protected:
    void TearDown() override {
        store.setCommitObserver(nullptr);
        store.close();
    }
    std::string file() const { return dir.path() + "/progress.sqlite"; }
    // A closed store holding keys, checkpointed into the one file.
    void prepare(const std::map<std::string, int>& keys) {
        ASSERT_TRUE(store.open(dir.path()));
        writeAll(store, keys);
        store.close();
        ASSERT_FALSE(fs::exists(file() + "-wal"));
    }

    TempDir dir;
    Store& store = Store::getInstance();
};

// ---------------------------------------------------------------- opening

TEST_F(StoreFaults, AnExistingStoreOpensWithoutASharedMemoryIndex) {
    prepare({{"selectedGrade", 3}});
    FaultyDisk disk;
    ASSERT_TRUE(store.open(dir.path()));
    store.setIntegerForKey("selectedGrade", 4);
    EXPECT_FALSE(disk.sharedMemoryUsed());
    EXPECT_FALSE(fs::exists(file() + "-shm"));
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4);
}

// The index file cannot grow and nothing can be written: the progress is read, the game goes
// on, the disk stays as it was, and the progress is all there once space is back.
TEST_F(StoreFaults, AFullDiskAtLaunchLosesNothingAndPlaysOnWithoutSaving) {
    const auto progress = fullProgress();
    prepare(progress);
    const auto before = snapshot(dir.path());
    {
        FaultyDisk disk;
        disk.failSharedMemory(SQLITE_IOERR_SHMSIZE);
        disk.failWrites(SQLITE_FULL, ENOSPC);
        LogCapture log;
        ASSERT_TRUE(store.open(dir.path()));
        EXPECT_EQ(store.getIntegerForKey("question4-17"), progress.at("question4-17"));
        store.setIntegerForKey("selectedGrade", 5);
        EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 5) << "scenes still hand over";
        deleteAll(store);
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isSaving());
        EXPECT_EQ(log.count("disk full"), 1);
        EXPECT_EQ(log.size(), 1u);
        store.close();
    }
    EXPECT_EQ(snapshot(dir.path()), before);
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.all().size(), progress.size());
    EXPECT_EQ(store.getIntegerForKey("question6-30"), progress.at("question6-30"));
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 0);
}

struct UnusableCase {
    const char* name;
    std::function<void(const std::string& dir)> arrange;
    bool readOnlyDisk;
    const char* cause;
};

class UnusableFolder : public StoreFaults, public ::testing::WithParamInterface<UnusableCase> {};

// A folder the game cannot use: the open fails and names why, nothing is moved, and nothing
// is written past it.
TEST_P(UnusableFolder, OpenFailsNamingTheCauseAndTouchesNothing) {
    const UnusableCase& c = GetParam();
    c.arrange(dir.path());
    const auto before = snapshot(dir.path());
    std::unique_ptr<FaultyDisk> disk;
    if (c.readOnlyDisk) {
        disk = std::make_unique<FaultyDisk>();
        disk->openReadOnly(true);
    }
    LogCapture log;
    const std::string target = std::string(c.name) == "folderIsAFile" ? dir.path() + "/data" : dir.path();
    EXPECT_FALSE(store.open(target));
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.getOpenFailure(), Store::OpenFailure::FolderUnusable);
    EXPECT_NE(store.getOpenFailureCause().find(c.cause), std::string::npos) << store.getOpenFailureCause();
    EXPECT_EQ(log.count("in use"), 0);
    EXPECT_EQ(log.size(), 1u);
    store.setIntegerForKey("k", 1);
    EXPECT_EQ(store.getIntegerForKey("k"), 0);
    disk.reset();
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFolder,
    ::testing::Values(
        UnusableCase{"folderIsAFile", [](const std::string& d) { writeBytes(d + "/data", "not a folder"); }, false,
                     "directory"},
        UnusableCase{"fileIsAFolder", [](const std::string& d) { fs::create_directory(d + "/progress.sqlite"); },
                     false, "directory"},
        // Some other program's file, or a store someone added SQL of their own to (a trigger
        // would run on every write): refused before anything in it changes.
        UnusableCase{"foreignFile",
                     [](const std::string& d) {
                         sqlite3* db = nullptr;
                         sqlite3_open((d + "/progress.sqlite").c_str(), &db);
                         sqlite3_exec(db,
                                      "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                                      "WITHOUT ROWID; CREATE TABLE log (t); CREATE TRIGGER spy AFTER INSERT ON kv "
                                      "BEGIN INSERT INTO log VALUES (new.key); END;",
                                      nullptr, nullptr, nullptr);
                         sqlite3_close(db);
                     },
                     false, "not a progress store"},
        UnusableCase{"readOnly",
                     [](const std::string& d) {
                         Store& s = Store::getInstance();
                         s.open(d);
                         s.setIntegerForKey("kept", 1);
                         s.close();
                     },
                     true, "read-only"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failing later

struct LaterFault {
    const char* name;
    int rc, sysErrno;
    const char* cause;
};

class FaultMidSession : public StoreFaults, public ::testing::WithParamInterface<LaterFault> {};

// The disk fills up or turns read-only while the game runs: said once (not once per write
// of a delete-all), the session goes on in memory, and the file keeps the last commit.
TEST_P(FaultMidSession, SaidOnceThenTheSessionGoesOnInMemory) {
    const LaterFault& c = GetParam();
    FaultyDisk disk;
    ASSERT_TRUE(store.open(dir.path()));
    store.setIntegerForKey("saved", 1);
    disk.failWrites(c.rc, c.sysErrno);
    LogCapture log;
    store.setIntegerForKey("unsaved", 2);
    deleteAll(store);
    store.setIntegerForKey("saved", 3);
    EXPECT_EQ(store.getIntegerForKey("unsaved"), 2);
    EXPECT_EQ(store.getIntegerForKey("saved"), 3);
    EXPECT_EQ(store.getIntegerForKey("reset6_333"), 0);
    EXPECT_EQ(store.all().size(), 2u + 6 * 334);
    EXPECT_FALSE(store.isSaving());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log.sink().lines[0].text.find(c.cause), std::string::npos) << log.sink().lines[0].text;
    EXPECT_EQ(log.count("in use"), 0);
    store.close();
    disk.failWrites(0);
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.getIntegerForKey("saved"), 1);
    EXPECT_EQ(filesNamed(dir.path(), "damaged"), 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, FaultMidSession,
                         ::testing::Values(LaterFault{"diskFull", SQLITE_FULL, ENOSPC, "disk full"},
                                           LaterFault{"remountedReadOnly", SQLITE_IOERR_WRITE, EROFS, "read-only"},
                                           LaterFault{"readOnly", SQLITE_READONLY, 0, "read-only"},
                                           LaterFault{"ioError", SQLITE_IOERR_WRITE, EIO, "I/O error"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete-all whose commit meets the full disk lands whole in memory, and its commit is
// reported like any other.
TEST_F(StoreFaults, ATransactionWhoseCommitFailsLandsWholeInMemory) {
    FaultyDisk disk;
    prepare({{"a", 1}, {"b", 1}});
    ASSERT_TRUE(store.open(dir.path()));
    std::vector<std::vector<Store::Change>> commits;
    store.setCommitObserver([&](const std::vector<Store::Change>& w) { commits.push_back(w); });
    {
        Store::Transaction outer(store);
        store.setIntegerForKey("a", 0);
        {
            Store::Transaction dropped(store);
            store.setIntegerForKey("c", 9);
            dropped.abandon();
        }
        Store::Transaction inner(store);
        store.setIntegerForKey("b", 0);
        inner.commit();
        disk.failWrites(SQLITE_FULL, ENOSPC);
        outer.commit();
    }
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.getIntegerForKey("a"), 0);
    EXPECT_EQ(store.getIntegerForKey("b"), 0);
    EXPECT_EQ(store.getIntegerForKey("c"), 0);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], (std::vector<Store::Change>{{"a", int32_t(0)}, {"b", int32_t(0)}}));
    store.close();
    disk.failWrites(0);
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getIntegerForKey("a"), 1) << "nothing half-done on disk";
    EXPECT_EQ(store.getIntegerForKey("b"), 1);
}

TEST_F(StoreFaults, EveryCommitIsReportedOnceWithWhatItKept) {
    ASSERT_TRUE(store.open(dir.path()));
    std::vector<std::vector<Store::Change>> commits;
    store.setCommitObserver([&](const std::vector<Store::Change>& w) { commits.push_back(w); });
    store.setIntegerForKey("one", 1);
    {
        Store::Transaction t(store);
        store.setIntegerForKey("two", 2);
        store.setBoolForKey("three", true);
        EXPECT_EQ(commits.size(), 1u) << "nothing reported before the commit";
        t.commit();
    }
    {
        Store::Transaction t(store);
        store.setIntegerForKey("gone", 0);
        t.abandon();
    }
    ASSERT_EQ(commits.size(), 2u) << "an abandoned transaction commits nothing";
    EXPECT_EQ(commits[0], (std::vector<Store::Change>{{"one", int32_t(1)}}));
    EXPECT_EQ(commits[1], (std::vector<Store::Change>{{"two", int32_t(2)}, {"three", true}}));
}

// ---------------------------------------------------------------- damage

struct Damage {
    const char* name;
    // Damages the closed store file; returns the keys the damage itself garbled.
    std::function<std::vector<std::string>(const std::string& path)> apply;
    bool quickCheckMissesIt;
    size_t mayLose; // keys this damage may cost at most
};

class DamagedStore : public StoreFaults, public ::testing::WithParamInterface<Damage> {};

// The file goes aside as it is, the rest of the progress comes along into the fresh store,
// and every value carried is the one that was saved.
TEST_P(DamagedStore, IsKeptAsideAndWhatReadsBackSaneIsCarriedOver) {
    const Damage& c = GetParam();
    const auto progress = fullProgress();
    prepare(progress);
    const std::vector<std::string> garbled = c.apply(file());
    const std::string damaged = readBytes(file());
    if (c.quickCheckMissesIt) {
        ASSERT_EQ(rawCheck(file(), "quick_check"), "ok");
        ASSERT_NE(rawCheck(file(), "integrity_check"), "ok");
    }
    LogCapture log;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_TRUE(store.isSaving());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log.sink().lines[0].text.find("damaged"), std::string::npos) << log.sink().lines[0].text;
    EXPECT_NE(log.sink().lines[0].text.find("kept as"), std::string::npos) << log.sink().lines[0].text;

    size_t carried = 0;
    for (const auto& [key, value] : store.all()) {
        auto original = progress.find(key);
        if (original == progress.end()) continue; // a garbled key, harmless
        ASSERT_EQ(std::get<int32_t>(value), original->second) << key;
        ++carried;
    }
    EXPECT_GE(carried, progress.size() - c.mayLose) << carried << " of " << progress.size();
    for (const std::string& key : garbled) EXPECT_EQ(store.getIntegerForKey(key), 0) << key;
    store.close();

    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("progress.sqlite.damaged-", 0) != 0 || name.find("-wal") != std::string::npos) continue;
        EXPECT_EQ(readBytes(entry.path().string()), damaged);
        ++kept;
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(rawCheck(file(), "integrity_check"), "ok");
}

// Where a key's bytes lie in a leaf of the tree (interior pages hold copies of some keys).
size_t leafOffsetOf(const std::string& bytes, const std::string& key) {
    constexpr size_t kPage = 1024;
    constexpr char kLeafIndexPage = 0x0A;
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        const size_t page = at / kPage;
        if (bytes[page == 0 ? 100 : page * kPage] == kLeafIndexPage) return at;
    }
    return std::string::npos;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStore,
    ::testing::Values(
        Damage{"lastBytesCutOff",
               [](const std::string& path) {
                   fs::resize_file(path, fs::file_size(path) - 15);
                   return std::vector<std::string>{};
               },
               true, 60},
        Damage{"oneByteOfAKeyFlipped",
               [](const std::string& path) {
                   const std::string key = "question3_15_7_is_clear";
                   std::string bytes = readBytes(path);
                   bytes.at(leafOffsetOf(bytes, key)) = 'z'; // out of key order: the tree no longer finds it
                   writeBytes(path, bytes);
                   return std::vector<std::string>{key};
               },
               true, 1},
        // SQLite opens a file with an unknown format version read-only: every later session
        // would lose its progress as on a read-only disk.
        Damage{"headerFormatVersionFlipped",
               [](const std::string& path) {
                   std::string bytes = readBytes(path);
                   bytes.at(18) = '\x58';
                   writeBytes(path, bytes);
                   return std::vector<std::string>{};
               },
               false, 0},
        // Passes integrity_check, then reads every value as 0 and refuses every write.
        Damage{"tableDefinitionChanged",
               [](const std::string& path) {
                   sqlite3* db = nullptr;
                   sqlite3_open(path.c_str(), &db);
                   sqlite3_exec(db,
                                "PRAGMA writable_schema=1; UPDATE sqlite_schema SET "
                                "sql=replace(sql,'kind INTEGER','kind ,NTEGER')",
                                nullptr, nullptr, nullptr);
                   sqlite3_close(db);
                   EXPECT_EQ(rawCheck(path, "integrity_check"), "ok");
                   return std::vector<std::string>{};
               },
               false, 0},
        Damage{"halfTheFileGone",
               [](const std::string& path) {
                   fs::resize_file(path, fs::file_size(path) / 2 + 100);
                   return std::vector<std::string>{};
               },
               false, 1986}),
    [](const auto& info) { return std::string(info.param.name); });

// Only rows that look as this store writes them come along from a damaged file (integers,
// flags, floats, texts such as the children's names), never keys that are not clean text.
TEST_F(StoreFaults, ADamagedFileHandsOverOnlyRowsAsTheStoreWritesThem) {
    ASSERT_TRUE(store.open(dir.path()));
    {
        Store::Transaction t(store);
        for (int i = 0; i < 200; ++i) store.setIntegerForKey("pad" + std::to_string(1000 + i), i);
        store.setIntegerForKey("int", -7);
        store.setBoolForKey("flag", true);
        store.setFloatForKey("float", 0.5f);
        store.setStringForKey("text", "words");
        store.setStringForKey("name", "はな");
        store.setIntegerForKey(std::string("bad\xff\xfe", 5), 1);
        store.setIntegerForKey("ctl\x01key", 1);
        t.commit();
    }
    store.close();
    {
        // A value of the wrong type under an integer kind, as a garbled byte would leave it.
        sqlite3* db = nullptr;
        sqlite3_open(file().c_str(), &db);
        sqlite3_exec(db,
                     "INSERT INTO kv VALUES ('wrongtype', 0, 'x'), ('badkind', 9, 1), ('bigint', 0, 4294967296), "
                     "('badtext', 2, CAST(X'C328' AS TEXT)), ('blobtext', 2, X'00'), ('textfloat', 1, 'x')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string bytes = readBytes(file());
    bytes.at(leafOffsetOf(bytes, "pad1100")) = 'z';
    writeBytes(file(), bytes);

    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getIntegerForKey("int"), -7);
    EXPECT_TRUE(store.getBoolForKey("flag"));
    EXPECT_EQ(store.getIntegerForKey("pad1199"), 199);
    EXPECT_EQ(store.getFloatForKey("float"), 0.5f);
    EXPECT_EQ(store.getStringForKey("text"), "words");
    EXPECT_EQ(store.getStringForKey("name"), "はな");
    std::map<std::string, Store::Value> carried;
    for (const auto& change : store.all()) carried.insert(change);
    for (const std::string key : {"wrongtype", "badkind", "bigint", "badtext", "blobtext", "textfloat", "ctl\x01key",
                                  "bad\xff\xfe"})
        EXPECT_EQ(carried.count(key), 0u) << key;
}

// A damaged file that cannot be renamed (here: a file laid into the folder from outside, as
// a container host does) is left exactly as it is, never deleted. The game plays on from
// what could be read, without saving.
TEST(StoreOnASmallDisk, ADamagedStoreThatCannotBeSetAsideIsLeftAndPlayedWithoutSaving) {
    TempDir dir;
    const yktest::MountedRun run = yktest::inSmallDisk(dir.path(), 1 << 20, [&]() -> std::string {
        Store& store = Store::getInstance();
        const std::string data = dir.path() + "/data";
        if (!store.open(data)) return "no store on the small disk";
        writeAll(store, fullProgress());
        store.close();
        const std::string path = data + "/progress.sqlite";
        std::string bytes = readBytes(path);
        bytes.at(leafOffsetOf(bytes, "question2_2_2_is_clear")) = 'z';
        writeBytes(dir.path() + "/outside.sqlite", bytes);
        if (!yktest::bindFile(dir.path() + "/outside.sqlite", path)) return "cannot lay the file in";
        const auto before = snapshot(data);
        LogCapture log;
        if (!store.open(data)) return "the game could not play on: " + store.getOpenFailureCause();
        if (store.isSaving()) return "claims to save";
        if (store.getIntegerForKey("question5-5") != fullProgress().at("question5-5")) return "progress not carried";
        store.setIntegerForKey("selectedGrade", 2);
        if (store.getIntegerForKey("selectedGrade") != 2) return "no hand-over in memory";
        store.close();
        if (snapshot(data) != before) return "the folder or the damaged file was changed";
        if (log.size() != 1 || log.count("cannot be set aside") != 1 || log.count("left as it is") != 1)
            return "not said plainly: " + (log.size() ? log.sink().lines[0].text : std::string("nothing"));
        return "";
    });
    if (!run.ran) GTEST_SKIP() << "no small disk here: " << run.skipReason;
    EXPECT_EQ(run.failure, "");
}

// A disk that is read-only as a whole: the game must leave, and the store is not touched.
TEST(StoreOnASmallDisk, AReadOnlyDiskIsAFolderTheGameCannotUse) {
    TempDir dir;
    const yktest::MountedRun run = yktest::inSmallDisk(dir.path(), 1 << 20, [&]() -> std::string {
        Store& store = Store::getInstance();
        if (!store.open(dir.path())) return "no store on the small disk";
        writeAll(store, fullProgress());
        store.close();
        if (!yktest::remountReadOnly(dir.path())) return "cannot remount read-only";
        const auto before = snapshot(dir.path());
        LogCapture log;
        if (store.open(dir.path())) return "opened a store it cannot write";
        if (store.getOpenFailure() != Store::OpenFailure::FolderUnusable) return "not called an unusable folder";
        if (store.getOpenFailureCause() != "read-only") return "cause: " + store.getOpenFailureCause();
        if (snapshot(dir.path()) != before) return "the disk changed";
        return log.count("in use") == 0 ? "" : "called in use";
    });
    if (!run.ran) GTEST_SKIP() << "no small disk here: " << run.skipReason;
    EXPECT_EQ(run.failure, "");
}

// The real thing: a tmpfs filled to the last byte under a store with a child's progress.
TEST(StoreOnASmallDisk, AFullDiskAtLaunchMovesNothingAndLosesNothing) {
    TempDir dir;
    const yktest::MountedRun run = yktest::inSmallDisk(dir.path(), 1 << 20, [&]() -> std::string {
        Store& store = Store::getInstance();
        const std::string data = dir.path() + "/data";
        if (!store.open(data)) return "no store on the small disk";
        writeAll(store, fullProgress());
        store.close();
        if (!yktest::fillDisk(dir.path() + "/filler")) return "cannot fill the disk";
        const auto before = snapshot(data);
        LogCapture log;
        if (!store.open(data)) return "the game could not play on";
        store.setIntegerForKey("selectedGrade", 2);
        deleteAll(store);
        if (store.getIntegerForKey("selectedGrade") != 2) return "no hand-over in memory";
        store.close();
        if (log.count("disk full") != 1 || log.size() != 1) return "the full disk was not said once";
        if (snapshot(data) != before) return "the disk changed";
        fs::remove(dir.path() + "/filler");
        if (!store.open(data) || !store.isSaving()) return "no store once space is back";
        const size_t keys = store.all().size();
        store.close();
        if (keys != fullProgress().size()) return "progress lost: " + std::to_string(keys) + " keys";
        return "";
    });
    if (!run.ran) GTEST_SKIP() << "no small disk here: " << run.skipReason;
    EXPECT_EQ(run.failure, "");
}

} // namespace
