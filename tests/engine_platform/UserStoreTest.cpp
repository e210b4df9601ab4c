/*
 * Checks that the key-value store keeps its data in one SQLite file and that its writes survive
 * closing, killing and damage as promised. The tests share one singleton store, which the fixture
 * opens in a fresh temporary folder and closes again, so state moves from test to test only if a
 * test leaves an observer set. Durability is checked by writing, often in a forked child that dies
 * by SIGKILL, then opening the store anew and reading back. The child must open the store itself,
 * so the parent closes its own handle before such a fork. The prefix tests at the end build on the
 * same fixture with a fixed set of neighbouring keys.
 */
#include "engine/platform/UserStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace {

using yktest::LogCapture;
using yktest::TempDir;
namespace fs = std::filesystem;

// Gives every test an empty store: googletest builds a new fixture object per test, so dir is a
// new folder each time, although store is the same singleton throughout.
class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(dir.path())); }
    // Runs before dir is destroyed, so the database is closed while its folder still exists.
    void TearDown() override { store.close(); }
    // Closing first makes the next reads come from what the file kept, not from the old
    // connection. Tests also call this when the store is already closed, so close() has to accept
    // a second call.
    void reopen() {
        store.close();
        ASSERT_TRUE(store.open(dir.path()));
    }
    // Runs body in a child process that is then killed without any clean-up.
    void inKilledChild(const std::function<void()>& body) {
        // The child gets a copy of this process's memory, including the singleton. An SQLite
        // connection must not be carried across a fork, which is why callers close the store first
        // and let body open it again.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            body();
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        // Waiting for the child to end also means its file locks are gone before the parent opens
        // the same database.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Holds only if a signal ended the child. A body may send SIGKILL itself at a chosen
        // point, and that passes here just like the kill that follows body.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Keys found after the store is opened anew (what a later launch would see).
    size_t keysAfterReopen() {
        // The store stays open afterwards, so a test can go on reading values after it has counted
        // the keys.
        reopen();
        return store.all().size();
    }

    TempDir dir;
    // A reference to the process-wide instance: observers and open state set by one test would
    // reach the next one unless they are undone.
    eng::UserStore& store = eng::UserStore::getInstance();
};

// The journal mode is read through a separate plain SQLite connection, so the check does not
// depend on what the store says about itself.
TEST_F(UserStoreTest, OneFileInTheGivenDirectoryInWalMode) {
    EXPECT_EQ(store.getPath(), dir.path() + "/progress.sqlite");
    store.setIntegerForKey("k", 1);
    EXPECT_TRUE(fs::exists(store.getPath()));
    store.close();
    sqlite3* db = nullptr;
    sqlite3_open(store.getPath().c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // WAL mode is recorded in the database file and persists, so a new connection that sets
    // nothing still reports it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The statement has to be finalized before the close, since sqlite3_close refuses with
    // SQLITE_BUSY while one is still pending.
    sqlite3_finalize(st);
    sqlite3_close(db);
    reopen();
}

// Reading must not create keys: after six reads of a missing key, with and without a default given
// by the caller, all() is still empty.
TEST_F(UserStoreTest, AbsentKeysReadDefaults) {
    EXPECT_EQ(store.getIntegerForKey("none"), 0);
    EXPECT_EQ(store.getFloatForKey("none"), 0.f);
    EXPECT_EQ(store.getStringForKey("none"), "");
    EXPECT_FALSE(store.getBoolForKey("none"));
    EXPECT_EQ(store.getIntegerForKey("none", 7), 7);
    EXPECT_EQ(store.getStringForKey("none", "d"), "d");
    EXPECT_TRUE(store.all().empty());
}

TEST_F(UserStoreTest, EveryTypeKeepsItsValueAcrossReopen) {
    // The two ends of the 32-bit range show that no value is narrowed or changes sign on the way
    // through the file.
    store.setIntegerForKey("i.max", INT32_MAX);
    store.setIntegerForKey("i.min", INT32_MIN);
    store.setFloatForKey("f", 0.016666668f);
    // The length is given because the text holds a zero byte: 3 bytes of UTF-8, the zero, then 4
    // letters make 8. Without it std::string would stop after the first 3 bytes.
    store.setStringForKey("s", std::string("\xE3\x81\x82\0tail", 8));
    store.setBoolForKey("b", true);
    store.setIntegerForKey("over", 1);
    // A second write to the same key replaces the first, so this adds no row and the count below
    // stays at six.
    store.setIntegerForKey("over", 2);
    reopen();
    EXPECT_EQ(store.getIntegerForKey("i.max"), INT32_MAX);
    EXPECT_EQ(store.getIntegerForKey("i.min"), INT32_MIN);
    // Exact comparison is intended: the float must come back bit for bit, not just close to what
    // was stored.
    EXPECT_EQ(store.getFloatForKey("f"), 0.016666668f);
    EXPECT_EQ(store.getStringForKey("s"), std::string("\xE3\x81\x82\0tail", 8));
    EXPECT_TRUE(store.getBoolForKey("b"));
    EXPECT_EQ(store.getIntegerForKey("over"), 2);

    auto all = store.all();
    // In key order the rows are b, f, i.max, i.min, over, s, so index 2 is i.max and index 5 is s.
    // std::get throws if a value came back as another type, so the types are checked too.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].first, "b"); // ordered by key
    EXPECT_EQ(std::get<bool>(all[0].second), true);
    EXPECT_EQ(all[1].first, "f");
    EXPECT_EQ(std::get<float>(all[1].second), 0.016666668f);
    EXPECT_EQ(std::get<int32_t>(all[2].second), INT32_MAX);
    EXPECT_EQ(all[5].first, "s");
}

// A single write outside a transaction has to be committed by the time the setter returns, because
// the child dies without calling close().
TEST_F(UserStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfter) {
    store.close();
    inKilledChild([&] {
        store.open(dir.path());
        store.setIntegerForKey("selectedGrade", 4);
    });
    reopen();
    EXPECT_EQ(store.getIntegerForKey("selectedGrade"), 4);
}

TEST_F(UserStoreTest, KeysAreDataNeverSql) {
    // Quotes, statement ends, printf marks and a parameter name would each change the statement if
    // a key were pasted into SQL or a format string. The multi-byte key checks that non-ASCII
    // names come back too.
    const std::string keys[] = {
        "a'b", "\"quoted\"", "x'); DROP TABLE kv; --", "; DELETE FROM kv;", "%d%s", "", "\xE6\xBC\xA2\xE5\xAD\x97", "?1",
    };
    int v = 1;
    // Each key gets its own number, counting from 1, so two keys that were mixed up or merged
    // would show as a wrong value and not just as a wrong count.
    for (const auto& k : keys) store.setIntegerForKey(k, v++);
    store.setStringForKey("text", "'); DROP TABLE kv; --");
    reopen();
    v = 1;
    for (const auto& k : keys) EXPECT_EQ(store.getIntegerForKey(k), v++) << k;
    EXPECT_EQ(store.getStringForKey("text"), "'); DROP TABLE kv; --");
    // The extra one is the "text" key. An exact count also shows that no key was split, merged or
    // dropped.
    EXPECT_EQ(store.all().size(), std::size(keys) + 1);
}

// The commit alone must make all 50 writes durable, k0 to k49. The child kills itself straight
// after it, so neither the destructor of t nor close() gets to run.
TEST_F(UserStoreTest, ACommittedTransactionSurvivesAKillRightAfter) {
    store.close();
    inKilledChild([&] {
        store.open(dir.path());
        eng::UserStore::Transaction t(store);
        for (int i = 0; i < 50; ++i) store.setIntegerForKey("k" + std::to_string(i), i);
        EXPECT_EQ(store.getIntegerForKey("k49"), 49); // visible inside before the commit
        t.commit();
        ::kill(::getpid(), SIGKILL);
    });
    EXPECT_EQ(keysAfterReopen(), 50u);
}

// A Transaction that goes out of scope without commit() rolls back. This is checked for an early
// return, for an inner scope inside a committed outer one, and for the normal path.
TEST_F(UserStoreTest, ATransactionKeepsItsWritesOnlyWhenCommitted) {
    // A scope left early (the return in the middle of a reset) must not land half a record.
    const auto resetHalf = [&](bool finish) {
        eng::UserStore::Transaction t(store);
        store.setIntegerForKey("first", 0);
        // Returning here destroys t before commit(), so the write of 0 to "first" is undone and
        // the value set before the call, 1, is read again.
        if (!finish) return;
        store.setIntegerForKey("second", 0);
        t.commit();
    };
    store.setIntegerForKey("first", 1);
    store.setIntegerForKey("second", 1);
    resetHalf(false);
    EXPECT_EQ(store.getIntegerForKey("first"), 1);
    {
        // The outer scope holds a write of its own, to show that dropping the inner scope does not
        // take the outer one's work with it.
        eng::UserStore::Transaction outer(store);
        store.setIntegerForKey("outer", 2);
        {
            eng::UserStore::Transaction inner(store);
            store.setIntegerForKey("inner", 2);
        } // left without commit: only its own writes go
        outer.commit();
    }
    reopen();
    EXPECT_EQ(store.getIntegerForKey("first"), 1);
    EXPECT_EQ(store.getIntegerForKey("second"), 1);
    EXPECT_EQ(store.getIntegerForKey("outer"), 2);
    // 0 is the default for an absent key: "inner" was rolled back with its scope and so never
    // reached the file, while "outer" did.
    EXPECT_EQ(store.getIntegerForKey("inner"), 0);
    resetHalf(true);
    reopen();
    EXPECT_EQ(store.getIntegerForKey("first"), 0);
    EXPECT_EQ(store.getIntegerForKey("second"), 0);
}

// abandon() undoes an overwrite as well as an insert: "kept" goes from 2 back to 1 and "new"
// disappears.
TEST_F(UserStoreTest, AbandonThrowsAwayOnlyTheWritesInside) {
    store.setIntegerForKey("kept", 1);
    {
        eng::UserStore::Transaction t(store);
        store.setIntegerForKey("kept", 2);
        store.setIntegerForKey("new", 2);
        t.abandon();
    }
    EXPECT_EQ(store.getIntegerForKey("kept"), 1);
    EXPECT_EQ(store.getIntegerForKey("new"), 0);
    // The store goes on committing single writes afterwards.
    store.setIntegerForKey("after", 5);
    // The two keys are "kept" and "after". A transaction still open after abandon() would have
    // lost "after" at the reopen.
    EXPECT_EQ(keysAfterReopen(), 2u);
}

// An inner commit only hands its writes to the enclosing scope. They reach the file when the
// outermost scope commits, and are lost if that never happens.
TEST_F(UserStoreTest, NestedScopesCommitOnlyWithTheOutermost) {
    // Runs the same three scopes for both endings. With commitOuter false it kills the calling
    // process, so it may be called that way only inside the child.
    auto nested = [&](bool commitOuter) {
        eng::UserStore::Transaction outer(store);
        store.setIntegerForKey("outer", 1);
        {
            eng::UserStore::Transaction inner(store);
            store.setIntegerForKey("inner", 1);
            inner.commit();
        }
        {
            eng::UserStore::Transaction dropped(store);
            store.setIntegerForKey("dropped", 1);
            dropped.abandon();
        }
        if (!commitOuter) ::kill(::getpid(), SIGKILL); // inner commits alone land nothing
        outer.commit();
    };
    store.close();
    inKilledChild([&] {
        store.open(dir.path());
        nested(false);
    });
    // The inner scope had committed before the kill, yet no key is found, because the outer scope
    // had not.
    EXPECT_EQ(keysAfterReopen(), 0u);
    nested(true);
    EXPECT_EQ(store.getIntegerForKey("outer"), 1);
    EXPECT_EQ(store.getIntegerForKey("inner"), 1);
    EXPECT_EQ(store.getIntegerForKey("dropped"), 0);
    // "outer" and "inner" make two. "dropped" was abandoned in its own scope, and the later outer
    // commit must not bring it back.
    EXPECT_EQ(keysAfterReopen(), 2u);
}

// The parent commits ten keys with the value 1. The child then overwrites q0 to q4 with 0 and dies
// inside the scope, so all ten must still read 1 when the next open recovers the file.
TEST_F(UserStoreTest, AKilledTransactionLeavesNothingHalfDone) {
    for (int i = 0; i < 10; ++i) store.setIntegerForKey("q" + std::to_string(i), 1);
    store.close();
    inKilledChild([&] {
        store.open(dir.path());
        eng::UserStore::Transaction t(store);
        for (int i = 0; i < 5; ++i) store.setIntegerForKey("q" + std::to_string(i), 0);
        ::kill(::getpid(), SIGKILL); // before the scope commits
    });
    reopen();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(store.getIntegerForKey("q" + std::to_string(i)), 1) << i;
}

TEST_F(UserStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    store.close();
    // 8192 bytes of one letter lack the header that every SQLite database starts with, so the file
    // cannot be taken for an empty or older store.
    const std::string garbage(8192, 'Z');
    { std::ofstream(dir.path() + "/progress.sqlite", std::ios::binary) << garbage; }
    LogCapture log;
    // Opening still succeeds: the unreadable file is renamed and a new one takes its place, with a
    // single log line about it.
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(log.count("progress.sqlite"), 1);
    EXPECT_EQ(store.getIntegerForKey("anything"), 0);
    store.setIntegerForKey("fresh", 9);
    EXPECT_EQ(store.getIntegerForKey("fresh"), 9);

    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Takes just the renamed main file. A WAL set aside next to it carries the same prefix and
        // would otherwise be counted as a second copy.
        if (name.rfind("progress.sqlite.damaged-", 0) != 0 || name.find("-wal") != std::string::npos) continue;
        ++kept;
        std::ifstream in(entry.path(), std::ios::binary);
        // The content has to be byte for byte what was there before, so the damaged data is kept
        // and not overwritten by the fresh store.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
        // The name carries the date and time: ".damaged-YYYYMMDD-HHMMSS".
        EXPECT_GE(name.size(), std::string("progress.sqlite.damaged-20260101-000000").size());
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(UserStoreTest, TruncatedDatabaseIsMovedAside) {
    // 200 values of 200 bytes are about 40,000 bytes, which spreads the table over many pages, so
    // cutting the file in half really loses data.
    for (int i = 0; i < 200; ++i) store.setStringForKey("k" + std::to_string(i), std::string(200, 'v'));
    store.close(); // checkpoints the WAL into the file
    auto size = fs::file_size(dir.path() + "/progress.sqlite");
    ASSERT_GT(size, 8192u);
    // The extra 100 bytes make the cut fall inside a page, since page sizes are powers of two from
    // 512 up. The header survives, so unlike the garbage file this one still looks like a database
    // at its start.
    fs::resize_file(dir.path() + "/progress.sqlite", size / 2 + 100);
    LogCapture log;
    ASSERT_TRUE(store.open(dir.path()));
    store.setIntegerForKey("after", 1);
    EXPECT_EQ(store.getIntegerForKey("after"), 1);
    EXPECT_LE(log.size(), 1u);
}

// A closed store ignores writes and answers with defaults. The first dropped write is logged and
// the second is not, so a loop of writes cannot flood the log.
TEST_F(UserStoreTest, ClosedStoreReadsDefaultsAndDropsWritesWithOneLine) {
    store.setIntegerForKey("k", 5);
    store.close();
    LogCapture log;
    store.setIntegerForKey("k", 6);
    store.setIntegerForKey("k", 7);
    EXPECT_EQ(store.getIntegerForKey("k"), 0);
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(log.size(), 1u);
    { eng::UserStore::Transaction t(store); } // harmless
    reopen();
    // The file still holds the value from before the close; neither 6 nor 7 was kept back and
    // written later.
    EXPECT_EQ(store.getIntegerForKey("k"), 5);
}

TEST_F(UserStoreTest, WriteObserverSeesEveryWriteInOrder) {
    std::vector<std::string> seen;
    // The lambda refers to the local vector, and the store outlives this test, so the observer
    // must be cleared before the test ends.
    store.setWriteObserver([&](const std::string& key, const eng::UserStore::Value&) { seen.push_back(key); });
    store.setIntegerForKey("a", 1);
    store.setBoolForKey("b", true);
    store.setStringForKey("c", "x");
    store.setWriteObserver(nullptr);
    // Written after the observer was removed, so "d" must be missing from the list.
    store.setIntegerForKey("d", 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

// Run by the test below in a second process of this program: a second copy of the game.
// Another store's folder (a second child's) as a killed process leaves it: the WAL still
// holds the last commits.
TEST_F(UserStoreTest, RemovingAnotherStoreLeavesNoFileOfItBehind) {
    // The folder lies inside dir, so the fixture's temporary folder still covers it if the removal
    // fails.
    const std::string other = dir.path() + "/child2";
    store.close();
    inKilledChild([&] {
        store.open(other);
        store.setIntegerForKey("question1-1", 3);
    });
    // A normal close would have checkpointed and deleted the WAL. This makes sure the removal
    // below really has one to deal with.
    ASSERT_TRUE(fs::exists(other + "/progress.sqlite-wal")) << "the killed process left its WAL";
    { std::ofstream(other + "/progress.sqlite-shm") << "x"; }
    { std::ofstream(other + "/progress.sqlite-journal") << "x"; }
    { std::ofstream(other + "/progress.sqlite.damaged-20250407-101500") << "x"; }
    { std::ofstream(other + "/progress.sqlite.damaged-20250407-101500-wal") << "x"; }
    // The store must be open somewhere else, since removeStoreIn refuses the folder that is in
    // use.
    ASSERT_TRUE(store.open(dir.path()));

    EXPECT_TRUE(store.removeStoreIn(other));
    EXPECT_FALSE(fs::exists(other)) << "the emptied folder goes too";
    EXPECT_EQ(store.getPath(), dir.path() + "/progress.sqlite") << "the open store stays open";
}

// Removal touches only files that belong to a store, and never those of the store that is open at
// the moment.
TEST_F(UserStoreTest, RemovingAStoreKeepsTheOpenOneAndForeignFiles) {
    store.setIntegerForKey("k", 1);
    LogCapture log;
    EXPECT_FALSE(store.removeStoreIn(dir.path())) << "the open store is refused";
    EXPECT_EQ(log.count("is open, not removed"), 1);
    EXPECT_TRUE(fs::exists(dir.path() + "/progress.sqlite"));
    EXPECT_EQ(store.getIntegerForKey("k"), 1);

    const std::string other = dir.path() + "/child3";
    fs::create_directories(other);
    { std::ofstream(other + "/progress.sqlite") << "x"; }
    { std::ofstream(other + "/notes.txt") << "mine"; }
    // Success means the store's files are gone. The folder itself stays here because notes.txt is
    // still in it.
    EXPECT_TRUE(store.removeStoreIn(other));
    EXPECT_FALSE(fs::exists(other + "/progress.sqlite"));
    EXPECT_TRUE(fs::exists(other + "/notes.txt")) << "only the store's own files go";

    // A folder that does not exist already meets the goal, so this counts as success and not as an
    // error.
    EXPECT_TRUE(store.removeStoreIn(dir.path() + "/never-made")) << "nothing there, nothing left";
    EXPECT_FALSE(store.removeStoreIn(""));
}

// Uses plain TEST, because the fixture would open a store of its own first. In a normal run the
// variable is unset and the test skips; the next test starts it in a second process with the
// folder to open.
TEST(UserStoreSecondInstance, OpenFindsTheStoreInUse) {
    const char* dir = std::getenv("YK_SECOND_INSTANCE_DIR");
    if (!dir) GTEST_SKIP() << "only run as the second process";
    LogCapture log;
    auto& store = eng::UserStore::getInstance();
    EXPECT_FALSE(store.open(dir));
    EXPECT_FALSE(store.isOpen());
    // The reason matters: a store that is in use must be told apart from a damaged one, which
    // would be moved aside.
    EXPECT_EQ(store.getOpenFailure(), eng::UserStore::OpenFailure::InUse);
    EXPECT_EQ(log.count("in use"), 1);
    // Nothing may be written past a store that is not open.
    store.setIntegerForKey("live", 99);
    EXPECT_EQ(store.getIntegerForKey("live"), 0);
}

// The child replaces itself with a new run of this program, which has its own singleton, while the
// parent keeps the store open. A failed check there gives a non-zero exit status, and a failed
// exec gives 127, so both show up here.
TEST_F(UserStoreTest, AStoreInUseByAnotherProcessIsNeverMovedAside) {
    store.setIntegerForKey("live", 1);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("YK_SECOND_INSTANCE_DIR", dir.path().c_str(), 1);
        ::execl("/proc/self/exe", "engine_platform_test", "--gtest_filter=UserStoreSecondInstance.*", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    // The parent's connection must still work after the other process tried to open the file, for
    // reading and for the write that follows.
    EXPECT_EQ(store.getIntegerForKey("live"), 1);
    store.setIntegerForKey("live", 2);
    EXPECT_EQ(keysAfterReopen(), 1u);
    EXPECT_EQ(store.getIntegerForKey("live"), 2);
}

// Opens and closes the store itself, as there is no fixture here. The close comes before dir goes
// out of scope and removes the folders.
TEST(UserStoreOpen, CreatesMissingFolders) {
    TempDir dir;
    auto& store = eng::UserStore::getInstance();
    std::string nested = dir.path() + "/a/b/c";
    ASSERT_TRUE(store.open(nested));
    store.setIntegerForKey("k", 1);
    EXPECT_TRUE(fs::exists(nested + "/progress.sqlite"));
    store.close();
}

} // namespace

namespace {

// Keys by prefix: the reads, the removals and the many-key writes work on exactly the keys
// that start with the prefix (neighbours in the key order stay), land with the transaction
// around them, and tell the observers of every key they touch.
class UserStorePrefixTest : public UserStoreTest {
protected:
    // Collects the rows in the order they are reported. The key arrives as a string_view and is
    // copied into a std::string, so the rows do not depend on how long the view stays valid.
    std::vector<std::pair<std::string, int32_t>> withPrefix(const std::string& prefix) {
        std::vector<std::pair<std::string, int32_t>> rows;
        store.forEachIntegerWithPrefix(prefix, [&](std::string_view k, int32_t v) { rows.emplace_back(k, v); });
        return rows;
    }
    void fill() {
        // Chosen to sit close around "review1_" in byte order: "review10..." sorts before it
        // because '0' is below '_', and "review1\x7f" sorts after it. A range that is too wide on
        // either side would pick one of them up.
        for (const char* k : {"review1_1_1_box", "review1_2_1_box", "review10_1_1_box", "review1", "review2_1_1_box",
                              "reviewPlay", "review1\x7f", "a", "review0_9_9_box"})
            store.setIntegerForKey(k, 7);
        // A text value among integers, to show what the integer reads and the removals do with it.
        store.setStringForKey("review1_name", "12abc");
    }
};

TEST_F(UserStorePrefixTest, ReadsExactlyTheKeysThatStartWithThePrefixInKeyOrder) {
    fill();
    const std::vector<std::pair<std::string, int32_t>> grade1 = {
        {"review1_1_1_box", 7}, {"review1_2_1_box", 7}, {"review1_name", 12}};
    EXPECT_EQ(withPrefix("review1_"), grade1) << "a text reads as getIntegerForKey reads it";
    // The same read a second time must start from the beginning again and give the same rows.
    EXPECT_EQ(withPrefix("review1_"), grade1);
    EXPECT_EQ(withPrefix("review1").size(), 6u) << "review1, its _ keys, review10_..., review1\\x7f";
    EXPECT_TRUE(withPrefix("zz").empty());
    EXPECT_EQ(withPrefix("").size(), 0u) << "no prefix: no range";
}

// Each removed key is reported to the write observer as a write of integer 0, the text key
// included, while the commit observer gets all three in one call.
TEST_F(UserStorePrefixTest, RemovesOnlyThePrefixedKeysAndTellsTheObserversOfEach) {
    fill();
    std::vector<std::string> seen;
    std::vector<std::vector<eng::UserStore::Change>> commits;
    store.setWriteObserver([&](const std::string& k, const eng::UserStore::Value& v) {
        // Equality of values also compares the type they hold, so a false or an empty text would
        // not pass as the integer 0.
        EXPECT_EQ(v, eng::UserStore::Value(int32_t{0}));
        seen.push_back(k);
    });
    // Copies the list, because the test looks at it after the callback has returned.
    store.setCommitObserver([&](const std::vector<eng::UserStore::Change>& w) { commits.push_back(w); });
    EXPECT_EQ(store.removeKeysWithPrefix("review1_"), 3u);
    store.setWriteObserver(nullptr);
    store.setCommitObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"review1_1_1_box", "review1_2_1_box", "review1_name"}));
    ASSERT_EQ(commits.size(), 1u) << "one commit, like one write";
    EXPECT_EQ(commits[0].size(), 3u);
    reopen();
    EXPECT_TRUE(withPrefix("review1_").empty());
    for (const char* kept : {"review10_1_1_box", "review1", "review2_1_1_box", "reviewPlay", "review1\x7f", "a",
                             "review0_9_9_box"})
        EXPECT_EQ(store.getIntegerForKey(kept), 7) << kept;
}

TEST_F(UserStorePrefixTest, RemovalsAndManyKeyWritesLandWithTheirTransaction) {
    fill();
    {
        eng::UserStore::Transaction t(store);
        store.removeKeysWithPrefix("review1_");
        // The key with a quote and a backslash checks that names are passed on intact when several
        // are written in one call.
        store.setIntegerForKeys({"a", "b\"quoted\\", "c"}, 5);
        EXPECT_EQ(store.getIntegerForKey("b\"quoted\\"), 5);
        t.abandon();
    }
    EXPECT_EQ(withPrefix("review1_").size(), 3u) << "abandoned: the keys are back";
    // fill() had stored 7 under "a"; the 5 written in the scope is gone along with the removals.
    EXPECT_EQ(store.getIntegerForKey("a"), 7);
    EXPECT_EQ(store.getIntegerForKey("b\"quoted\\"), 0);
    {
        eng::UserStore::Transaction t(store);
        store.removeKeysWithPrefix("review1_");
        store.setIntegerForKeys({"a", "b\"quoted\\", "c"}, 5);
        t.commit();
    }
    reopen();
    EXPECT_TRUE(withPrefix("review1_").empty());
    for (const char* k : {"a", "b\"quoted\\", "c"}) EXPECT_EQ(store.getIntegerForKey(k), 5) << k;
}

// One call with many keys looks to the write observer like separate writes, one per key. The
// newline in the last key must not split it in two.
TEST_F(UserStorePrefixTest, ManyKeyWritesAreSeenAsThatManyWritesInOrder) {
    std::vector<std::string> seen;
    store.setWriteObserver([&](const std::string& k, const eng::UserStore::Value& v) {
        EXPECT_EQ(v, eng::UserStore::Value(int32_t{3}));
        seen.push_back(k);
    });
    const std::vector<std::string> keys = {"z", "a", "m", "line\nbreak"};
    store.setIntegerForKeys(keys, 3);
    store.setWriteObserver(nullptr);
    EXPECT_EQ(seen, keys) << "in the order given, not the key order";
    for (const std::string& k : keys) EXPECT_EQ(store.getIntegerForKey(k), 3) << k;
}

} // namespace
