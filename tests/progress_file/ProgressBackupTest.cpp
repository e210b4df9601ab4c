// A child's progress out to a file and back, through the QA driver and the family's stores:
// a round trip keeps every key, a refused file changes nothing, the fifth child is refused,
// a taken name gets a number, and replacing the current child keeps the device's list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "engine/base/StringFormat.h"
#include "engine/platform/UserStore.h"
#include "game/common/ProgressFile.h"
#include "game/family/Family.h"
#include "game/family/ProgressBackup.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;
using Store = std::vector<eng::UserStore::Change>;

// The session comes back with the game launched and one frame run, so the family and its stores
// are open for the caller. EXPECT is used because ASSERT needs a function returning void; a failed
// launch is recorded and the session is still returned.
std::unique_ptr<qa::QaSession> session(const std::string& dataDir) {
    qa::QaOptions o;
    o.dataDir = dataDir;
    o.resourceDir = YK_RESOURCE_DIR;
    o.language = "ja";
    auto s = std::make_unique<qa::QaSession>(o);
    EXPECT_TRUE(s->run("launch\nframes 1")) << s->error();
    return s;
}

// The store is one object for the whole process: after Family::switchTo, or once another session
// is opened, the same call reads the keys of whichever child is current then. Take a snapshot
// first if the old keys are still needed.
eng::UserStore& store() { return eng::UserStore::getInstance(); }

// The child's own keys: the store without the device's list of children.
Store progressOf(const eng::UserStore& st) {
    Store out;
    for (auto& c : st.all())
        if (!isDeviceKey(c.first)) out.push_back(std::move(c));
    return out;
}

// Six grades played through: every drill stamped, every question cleared, a grade's plate
// and cat, misses remembered for a third of the questions, 120 days of answers.
void playSixGrades(eng::UserStore& st) {
    // One transaction takes in 4528 writes: 734 a grade (4 + 30 stamps + 300 clear flags + 4 x 100
    // review keys) for six grades, then 120 days and 4 settings.
    eng::UserStore::Transaction t(st);
    for (int g = 1; g <= 6; ++g) {
        st.setIntegerForKey(eng::format("oldtotal%d", g), 9);
        st.setIntegerForKey(eng::format("oldTotalScore%d", g), 80 + g);
        st.setIntegerForKey(eng::format("catstatus%d", g), 11);
        // Odd grades get 1 and even grades 0, so the round trip also meets keys written with a
        // zero.
        st.setIntegerForKey(eng::format("grade%d_isclear", g), g % 2);
        for (int d = 1; d <= 30; ++d) {
            st.setIntegerForKey(eng::format("question%d-%d", g, d), 1 + (g + d) % 3);
            for (int q = 1; q <= 10; ++q) {
                st.setIntegerForKey(eng::format("question%d_%d_%d_is_clear", g, d, q), 1);
                // Drill 1 keeps questions 2, 5 and 8, drill 2 keeps 1, 4, 7 and 10; over 30 drills
                // that makes 100 of 300.
                if ((d + q) % 3 != 0) continue;
                st.setIntegerForKey(eng::format("review%d_%d_%d_misses", g, d, q), 1 + q % 4);
                st.setIntegerForKey(eng::format("review%d_%d_%d_lastmiss", g, d, q), 20100 + d);
                // Here d + q is a multiple of 3, so the box is 1 or 4, inside the 0-6 that a
                // progress file may hold.
                st.setIntegerForKey(eng::format("review%d_%d_%d_box", g, d, q), 1 + (d + q) % 6);
                st.setIntegerForKey(eng::format("review%d_%d_%d_boxday", g, d, q), 20150 + q);
            }
        }
    }
    // Days 20065 to 20184. The counts start at 20065 % 40 = 25 and fall to 0 on days 20080, 20120
    // and 20160.
    for (int day = 20065; day < 20185; ++day) st.setIntegerForKey(eng::format("answeredOnDay%d", day), day % 40);
    st.setIntegerForKey("selectedGrade", 6);
    st.setIntegerForKey("selectedDrill", 30);
    st.setIntegerForKey("guide", 1);
    st.setIntegerForKey("gentleMode", 1);
    t.commit();
}

// Looks one level deep and skips plain files. Compared before and after an import, the set shows a
// child's folder left behind or lost, whatever order directory_iterator lists them in.
std::set<std::string> foldersIn(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_directory()) out.insert(e.path().filename().string());
    return out;
}

TEST(ProgressBackup, ExportRemoveImportKeepsEveryKey) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(Family::add("はな", 2));
    ASSERT_TRUE(Family::switchTo(1));
    playSixGrades(store());
    const Store before = progressOf(store());

    ProgressFile file;
    ASSERT_TRUE(ProgressBackup::exportActive(file));
    const std::string bytes = file.write();
    std::cout << "six grades played: " << before.size() << " keys, a file of " << bytes.size() << " bytes\n";
    EXPECT_LT(bytes.size(), ProgressFile::kMaxBytes / 4);
    // Both sides are vectors, so the order of the keys has to match as well as their values.
    EXPECT_EQ(file.progress, before);

    // The child removed is the current one. The import below then has the bytes alone to work
    // from.
    ASSERT_TRUE(Family::remove(1));
    ASSERT_EQ(Family::children().size(), 1u);
    const ProgressBackup::Result r = ProgressBackup::importAsNewChild(bytes);
    ASSERT_EQ(r.outcome, ProgressBackup::Outcome::Imported) << r.message;
    ASSERT_EQ(Family::children().size(), 2u);
    EXPECT_EQ(Family::children()[1].name, "はな");
    EXPECT_EQ(Family::children()[1].colour, 2);
    ASSERT_TRUE(Family::switchTo(1));
    EXPECT_EQ(progressOf(store()), before);
}

TEST(ProgressBackup, TheDriversCommandsCarryAChildToAnotherDevice) {
    yktest::TempDir tablet, laptop;
    const std::string file = tablet.path() + "/hana.yomineko";
    Store made;
    {
        // The block ends this session before the laptop's opens, as both work on the one
        // process-wide store.
        auto s = session(tablet.path());
        ASSERT_TRUE(s->run("set question2-5 3\nset question2_5_1_is_clear 1\nset review2_5_2_box 4"));
        ASSERT_TRUE(s->run("export " + file)) << s->error();
        made = progressOf(store());
    }
    auto s = session(laptop.path());
    ASSERT_TRUE(s->run("import " + file)) << s->error();
    ASSERT_EQ(Family::children().size(), 2u);
    EXPECT_EQ(Family::children()[1].name, "こども 1 2");   // the first child's name is taken
    ASSERT_TRUE(Family::switchTo(1));
    EXPECT_EQ(progressOf(store()), made);
    // Played on, backed up and brought back over the first device's child.
    ASSERT_TRUE(s->run("set question2-6 2\nexport " + file)) << s->error();
    // Read before the tablet's session opens, because store() is expected to show the tablet's
    // keys from then on.
    made = progressOf(store());
    auto back = session(tablet.path());
    ASSERT_TRUE(back->run("import-replace " + file)) << back->error();
    EXPECT_EQ(progressOf(store()), made);
    // question2-6 was set on the laptop after the first import, so finding it here shows that the
    // value came through the file.
    EXPECT_EQ(back->key("question2-6"), 2);
}

TEST(ProgressBackup, ARefusedFileChangesNothing) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(Family::add("Ken", 1));
    ASSERT_TRUE(s->run("set question1-1 2"));
    ProgressFile good;
    ASSERT_TRUE(ProgressBackup::exportActive(good));
    std::string bad = good.write();
    // Both strings are 16 characters, and a stamp of 3 is inside the allowed 0-3, so the checksum
    // is what has to give the change away. The search relies on write() putting one space after
    // the colon.
    bad.replace(bad.find("\"question1-1\": 2"), 16, "\"question1-1\": 3");
    // The whole store this time, not progressOf: a change to the device's list of children has to
    // show too.
    const Store before = store().all();
    const std::set<std::string> folders = foldersIn(dir.path());
    for (const bool replace : {false, true}) {
        const ProgressBackup::Result r =
            replace ? ProgressBackup::replaceActive(bad) : ProgressBackup::importAsNewChild(bad);
        EXPECT_EQ(r.outcome, ProgressBackup::Outcome::Refused);
        EXPECT_EQ(r.refusal, ProgressFile::Refusal::ChecksumMismatch);
        EXPECT_EQ(store().all(), before);
        EXPECT_EQ(Family::children().size(), 2u);
        EXPECT_EQ(foldersIn(dir.path()), folders);
    }
    // Through the driver: the command fails and says why.
    const std::string path = dir.path() + "/bad.yomineko";
    // The unnamed stream is destroyed at the end of the statement, so the text is written out
    // before the driver reads it.
    std::ofstream(path) << bad;
    EXPECT_FALSE(s->run("import " + path));
    EXPECT_NE(s->error().find("checksum does not match"), std::string::npos) << s->error();
}

TEST(ProgressBackup, AFifthChildIsRefusedAndATakenNameGetsANumber) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set question4-4 3"));
    ProgressFile file;
    ASSERT_TRUE(ProgressBackup::exportActive(file));
    // write() works out the checksum from the fields as they are now, so the renamed child still
    // makes a file that is accepted.
    file.childName = "Ken";
    ASSERT_TRUE(Family::add("Ken", 1));
    ProgressBackup::Result r = ProgressBackup::importAsNewChild(file.write());
    ASSERT_EQ(r.outcome, ProgressBackup::Outcome::Imported) << r.message;
    EXPECT_EQ(r.childName, "Ken 2");
    EXPECT_EQ(Family::children()[2].colour, 2) << "the file's colour is the first child's: a free one instead";
    file.childName = "Kentarouuu";  // ten characters: cut to leave room for the number
    ASSERT_TRUE(Family::add("Kentarouuu", 3));
    // The limit is ten characters and " 2" takes two of them, so eight are kept: Kentarou.
    EXPECT_EQ(ProgressBackup::freeName("Kentarouuu"), "Kentarou 2");

    ASSERT_EQ(Family::children().size(), 4u);
    const std::set<std::string> folders = foldersIn(dir.path());
    const Store before = store().all();
    r = ProgressBackup::importAsNewChild(file.write());
    EXPECT_EQ(r.outcome, ProgressBackup::Outcome::NoRoom);
    EXPECT_NE(r.message.find("four children"), std::string::npos) << r.message;
    EXPECT_EQ(Family::children().size(), 4u);
    EXPECT_EQ(foldersIn(dir.path()), folders);
    EXPECT_EQ(store().all(), before);
}

TEST(ProgressBackup, ReplacingTheCurrentChildKeepsTheListAndClearsWhatTheFileLacks) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set question1-1 3\nset catstatus1 5"));
    ProgressFile file;
    ASSERT_TRUE(ProgressBackup::exportActive(file));
    ASSERT_TRUE(Family::add("Ken", 1));   // the list lives in this, the first child's store
    // After the export the child gains a key the file lacks and changes one it holds. The
    // replacement has to undo both: catstatus1 goes from 7 back to 5, and question3-3 reads as 0
    // again.
    ASSERT_TRUE(s->run("set question3-3 2\nset catstatus1 7"));
    const ProgressBackup::Result r = ProgressBackup::replaceActive(file.write());
    ASSERT_EQ(r.outcome, ProgressBackup::Outcome::Imported) << r.message;
    EXPECT_EQ(s->key("question1-1"), 3);
    EXPECT_EQ(s->key("catstatus1"), 5);
    EXPECT_EQ(s->key("question3-3"), 0);
    EXPECT_EQ(Family::children().size(), 2u);
    // childCount belongs to the device's list, which is kept among this child's keys, so a
    // replacement that wiped the store outright would lose it.
    EXPECT_EQ(s->key("childCount"), 2);
}

} // namespace
} // namespace yomineko::test
