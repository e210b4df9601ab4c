// The children's list against damage and interruptions: a list that lost children is put
// back from the stores in the folder, a removal cut short is finished at the next launch, a
// child whose store does not open is passed over, and a first store set aside keeps names.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/UserStore.h"
#include "game/family/Family.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/QaSessions.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<qa::QaSession> session(const std::string& dataDir) { return builtTreeSession(dataDir); }

// Three children, each with a drill stamp of its own (the stamp is the slot + 1), the first
// child playing; the session is left open.
std::unique_ptr<qa::QaSession> threeChildren(const std::string& dir) {
    auto s = session(dir);
    EXPECT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
    EXPECT_TRUE(Family::add("Ken", 1));
    EXPECT_TRUE(Family::add("Mio", 2));
    for (int slot : {1, 2, 0}) {
        EXPECT_TRUE(Family::switchTo(slot));
        EXPECT_TRUE(s->run("set question1-1 " + std::to_string(slot + 1)));
    }
    return s;
}

// Each child of the list plays its own store.
void expectEachChildsOwnStore(qa::QaSession& s) {
    for (int slot = 0; slot < static_cast<int>(Family::children().size()); ++slot) {
        ASSERT_TRUE(Family::switchTo(slot)) << slot;
        EXPECT_EQ(s.key("question1-1"), slot + 1) << "slot " << slot;
    }
}

struct ListDamage {
    const char* name;
    std::function<void(eng::UserStore&)> apply; // on the first child's store
    bool namesKept;
};

void PrintTo(const ListDamage& c, std::ostream* os) { *os << c.name; }

class DamagedList : public ::testing::TestWithParam<ListDamage> {};

TEST_P(DamagedList, IsPutBackFromTheStoresInTheFolder) {
    const ListDamage& c = GetParam();
    yktest::TempDir dir;
    int ids[3] = {};
    {
        auto s = threeChildren(dir.path());
        for (int i = 0; i < 3; ++i) ids[i] = Family::children()[static_cast<size_t>(i)].id;
        c.apply(eng::UserStore::getInstance());
    }
    yktest::LogCapture log;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
    EXPECT_EQ(log.count("children's list was damaged"), 1);
    const auto children = Family::children();
    ASSERT_EQ(children.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(children[static_cast<size_t>(i)].id, ids[i]);
    if (c.namesKept) {
        EXPECT_EQ(children[1].name, "Ken");
        EXPECT_EQ(children[2].name, "Mio");
    }
    for (const Child& k : children) EXPECT_FALSE(k.name.empty());
    expectEachChildsOwnStore(*s);
    // Put back for good: the next launch finds a sound list.
    s.reset();
    yktest::LogCapture again;
    s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1"));
    EXPECT_EQ(again.count("children's list was damaged"), 0);
    EXPECT_EQ(Family::children().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedList,
    ::testing::Values(ListDamage{"countBelowZero", [](eng::UserStore& st) { st.setIntegerForKey("childCount", -1); }, true},
                      ListDamage{"childKeysGone",
                                 [](eng::UserStore& st) {
                                     st.setIntegerForKey("childCount", 0);
                                     for (int slot = 1; slot <= 4; ++slot) {
                                         st.setIntegerForKey("child" + std::to_string(slot) + "_id", 0);
                                         st.setStringForKey("child" + std::to_string(slot) + "_name", "");
                                     }
                                 },
                                 false},
                      ListDamage{"anIdAtIntMax", [](eng::UserStore& st) { st.setIntegerForKey("child3_id", INT32_MAX); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FamilyList, ARemovalCutShortIsFinishedAtTheNextLaunch) {
    yktest::TempDir dir;
    fs::path gone;
    {
        auto s = threeChildren(dir.path());
        gone = Family::storeFolder(Family::children()[1].id);
        // Something in the folder that will not go keeps the files from being removed, as a
        // kill right after the list was saved would.
        yktest::TempDir scratch;
        fs::create_directories(gone / "progress.sqlite.damaged-x" / "inside");
        ASSERT_TRUE(Family::remove(1));
        ASSERT_EQ(Family::children().size(), 2u);
        ASSERT_TRUE(fs::exists(gone));
    }
    fs::remove_all(gone / "progress.sqlite.damaged-x");
    // The store file itself may have gone already; a cut-short removal leaves it there.
    { std::ofstream(gone / "progress.sqlite") << ""; }
    yktest::LogCapture log;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
    EXPECT_FALSE(fs::exists(gone)) << "the removal is finished";
    EXPECT_EQ(log.count("children's list was damaged"), 0) << "a removed child does not come back";
    ASSERT_EQ(Family::children().size(), 2u);
    EXPECT_EQ(Family::children()[1].name, "Mio");
}

TEST(FamilyList, AChildWhoseStoreDoesNotOpenIsPassedOverByTheTurn) {
    yktest::TempDir dir;
    auto s = threeChildren(dir.path());
    const fs::path broken = fs::path(Family::storeFolder(Family::children()[1].id)) / "progress.sqlite";
    fs::remove(broken);
    fs::create_directories(broken / "x"); // a folder where the file should be: it cannot open
    ASSERT_TRUE(Family::switchToNext());
    EXPECT_EQ(Family::activeSlot(), 2) << "the third child plays";
    EXPECT_EQ(s->key("question1-1"), 3);
    ASSERT_TRUE(Family::switchToNext());
    EXPECT_EQ(Family::activeSlot(), 0);
}

// A disk that fills up is said once in the session, not once for every child's store the
// turn opens afterwards; every child still plays on its own progress.
TEST(FamilyList, AFullDiskIsSaidOnceHoweverManyStoresTheTurnOpens) {
    yktest::TempDir dir;
    auto s = threeChildren(dir.path());
    yktest::FaultyDisk disk;
    yktest::LogCapture log;
    disk.failWrites(SQLITE_FULL, ENOSPC);
    ASSERT_TRUE(s->run("set question2-1 1"));
    for (int turn = 0; turn < 5; ++turn) Family::switchToNext();
    EXPECT_EQ(log.count("disk full"), 1);
    expectEachChildsOwnStore(*s);
}

TEST(FamilyList, AFirstStoreSetAsideKeepsTheChildrensNames) {
    yktest::TempDir dir;
    { auto s = threeChildren(dir.path()); }
    // One flipped byte in the header: the file is damaged and set aside.
    const fs::path first = fs::path(dir.path()) / "progress.sqlite";
    {
        std::fstream f(first, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put('\x58');
    }
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1")) << s->error();
    ASSERT_EQ(Family::children().size(), 3u);
    EXPECT_EQ(Family::children()[1].name, "Ken");
    EXPECT_EQ(Family::children()[2].name, "Mio");
    EXPECT_FALSE(Family::children()[0].name.empty());
    expectEachChildsOwnStore(*s);
}

} // namespace
} // namespace yomineko::test
