/*
 * Checks how progress is saved, batched and reset, against a real store in a temporary folder.
 * Tests write through SaveData, then read back through it or through the store, often after
 * closing and reopening so that only what reached the disk counts. Resets are watched by an
 * observer on the store that notes the keys in the order they are written, and the lists are
 * compared with the expected record keys of a grade. The store is shared by the whole process, so
 * the fixture opens it for each test and closes it afterwards.
 */
#include "game/common/SaveData.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "GradeRecordKeys.h"
#include "TestSupport.h"
#include "engine/base/StringFormat.h"
#include "engine/platform/UserStore.h"
#include "game/common/SaveKeys.h"

namespace {

using yktest::gradeRecordKeys;
using yktest::TempDir;
namespace keys = yomineko::keys;
using yomineko::SaveData;

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(dir.path())); }
    void TearDown() override {
        // A test that stops early may leave its observer set, and that would point at variables
        // already gone.
        store.setWriteObserver(nullptr);
        store.close();
    }
    // Every key written, in order, while recording.
    std::vector<std::string> record(const std::function<void()>& body) {
        std::vector<std::string> written;
        store.setWriteObserver([&](const std::string& key, const eng::UserStore::Value& v) {
            // A reset may only write the integer 0. std::get throws when the value holds another
            // type, so a wrong type fails the test too.
            EXPECT_EQ(std::get<int32_t>(v), 0) << key;
            written.push_back(key);
        });
        body();
        // The observer holds a reference to the local list, so it is removed before the list is
        // returned.
        store.setWriteObserver(nullptr);
        return written;
    }
    void fillGrade(int g) {
        // One transaction for the whole grade; without the commit below, nothing would be kept.
        eng::UserStore::Transaction t(store);
        // 1 rather than 0, so a key that was reset can be told from one left alone.
        for (const auto& k : gradeRecordKeys(g)) store.setIntegerForKey(k, 1);
        t.commit();
    }

    TempDir dir;
    eng::UserStore& store = eng::UserStore::getInstance();
};

TEST_F(SaveDataTest, KeyFormatsGiveThePlainDecimalKeys) {
    // The numbers go in as grade, drill, question: 2, 15, 3 gives "question2_15_3_is_clear". Saved
    // progress is found by these exact names, so changing a format would lose it.
    struct Case {
        std::string formatted;
        const char* expected;
    } cases[] = {
        {eng::format(keys::kQuestionClearFormat, 2, 15, 3), "question2_15_3_is_clear"},
        {eng::format(keys::kDrillLevelFormat, 3, 7), "question3-7"},
        {eng::format(keys::kGradeClearFormat, 6), "grade6_isclear"},
        {eng::format(keys::kCatStatusFormat, 1), "catstatus1"},
        {eng::format(keys::kOldTotalScoreFormat, 4), "oldTotalScore4"},
        {eng::format(keys::kOldTotalFormat, 4), "oldtotal4"},
        {eng::format(keys::kFishSelectedFormat, 1003), "1003isselected"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.formatted, c.expected);
    EXPECT_STREQ(keys::kSelectedGrade, "selectedGrade");
    EXPECT_STREQ(keys::kSelectedDrill, "selectedDrill");
    EXPECT_STREQ(keys::kWhereFrom, "whereFrom");
    EXPECT_STREQ(keys::kNot568, "not568");
    EXPECT_STREQ(keys::kBack, "back");
    EXPECT_STREQ(keys::kGuide, "guide");
}

TEST_F(SaveDataTest, SavesLandAtOnceAndAbsentKeysReadZero) {
    // Reading before anything is saved shows the default of each type.
    EXPECT_EQ(SaveData::loadInt(keys::kSelectedDrill), 0);
    EXPECT_EQ(SaveData::loadFloat("f"), 0.f);
    EXPECT_EQ(SaveData::loadString("s"), "");
    EXPECT_FALSE(SaveData::loadBool("b"));
    SaveData::saveInt(keys::kSelectedGrade, 2);
    SaveData::saveFloat("f", 1.5f);
    SaveData::saveString("s", "text");
    SaveData::saveBool("b", true);
    SaveData::saveIntf(1, keys::kQuestionClearFormat, 3, 7, 10);
    // Closing and opening again makes the reads below come from the file.
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(SaveData::loadInt("selectedGrade"), 2);
    EXPECT_EQ(SaveData::loadFloat("f"), 1.5f);
    EXPECT_EQ(SaveData::loadString("s"), "text");
    EXPECT_TRUE(SaveData::loadBool("b"));
    // Written through the format and read by its plain name, to show that both reach the same key.
    EXPECT_EQ(SaveData::loadInt("question3_7_10_is_clear"), 1);
    EXPECT_EQ(SaveData::loadIntf(keys::kQuestionClearFormat, 3, 7, 10), 1);
    // Case matters: two different keys.
    SaveData::saveIntf(5, keys::kOldTotalFormat, 1);
    // The two names differ in more than case: "oldtotal1" was saved, and "oldTotalScore1" must
    // still read as absent.
    EXPECT_EQ(SaveData::loadIntf(keys::kOldTotalScoreFormat, 1), 0);
}

TEST_F(SaveDataTest, ABatchKeepsItsSavesOnlyWhenCommitted) {
    {
        // Goes out of scope without commit(), which must drop the save made inside it.
        SaveData::Batch left;
        SaveData::saveIntf(3, keys::kReviewBoxFormat, 1, 2, 3);
    }
    EXPECT_EQ(SaveData::loadIntf(keys::kReviewBoxFormat, 1, 2, 3), 0);
    {
        SaveData::Batch committed;
        SaveData::saveIntf(3, keys::kReviewBoxFormat, 1, 2, 3);
        committed.commit();
    }
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(SaveData::loadIntf(keys::kReviewBoxFormat, 1, 2, 3), 3);
}

TEST_F(SaveDataTest, GradeResetWritesItsKeysInTheFixedOrder) {
    for (int g = 1; g <= 6; ++g) {
        // The store holds nothing for this grade yet, so the full count shows that a reset writes
        // its zeros for absent keys too.
        auto written = record([&] { SaveData::resetGrade(g); });
        ASSERT_EQ(written.size(), 334u);
        EXPECT_EQ(written, gradeRecordKeys(g)) << "grade " << g;
    }
}

TEST_F(SaveDataTest, ResetAllIsGradesOneToSixInOrder) {
    std::vector<std::string> expected;
    for (int g = 1; g <= 6; ++g) {
        auto one = gradeRecordKeys(g);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    auto written = record([] { SaveData::resetAllGrades(); });
    // 6 grades of 334 keys each.
    EXPECT_EQ(written.size(), 2004u);
    EXPECT_EQ(written, expected);
}

TEST_F(SaveDataTest, ResetKeepsTheOtherGradesAndTheHandOverKeys) {
    fillGrade(2);
    // Grade 3 is the control: it must keep its ones through the reset of grade 2 and lose them
    // only when all grades are reset.
    fillGrade(3);
    for (const char* k : {keys::kSelectedGrade, keys::kSelectedDrill, keys::kWhereFrom, keys::kNot568, keys::kBack,
                          keys::kGuide})
        SaveData::saveInt(k, 1);
    SaveData::saveIntf(1, keys::kFishSelectedFormat, 1004);
    SaveData::resetGrade(2);
    for (const auto& k : gradeRecordKeys(2)) EXPECT_EQ(SaveData::loadInt(k.c_str()), 0) << k;
    for (const auto& k : gradeRecordKeys(3)) EXPECT_EQ(SaveData::loadInt(k.c_str()), 1) << k;
    EXPECT_EQ(SaveData::loadInt(keys::kGuide), 1);
    EXPECT_EQ(SaveData::loadInt(keys::kSelectedGrade), 1);
    EXPECT_EQ(SaveData::loadIntf(keys::kFishSelectedFormat, 1004), 1);
    SaveData::resetAllGrades();
    for (const auto& k : gradeRecordKeys(3)) EXPECT_EQ(SaveData::loadInt(k.c_str()), 0) << k;
    EXPECT_EQ(SaveData::loadInt(keys::kWhereFrom), 1);
}

TEST_F(SaveDataTest, ResetsTakeTheRememberedMissesAndDayCountsWithThemAndNothingElse) {
    // Cards of grades 1, 2 and 3, and the keys beside them in the store's key order.
    for (int g = 1; g <= 3; ++g)
        for (const char* f : {keys::kReviewMissesFormat, keys::kReviewLastMissFormat, keys::kReviewBoxFormat,
                              keys::kReviewBoxDayFormat})
            SaveData::saveIntf(2, f, g, 30, 10);
    // These two are settings, not cards; the first begins with "review" as the card keys do, so a
    // reset matching too short a prefix would take it.
    SaveData::saveInt(keys::kReviewPlay, 1);
    SaveData::saveInt(keys::kGentleMode, 1);
    for (int day : {20000, 20185}) SaveData::countAnswerToday(day);
    auto written = record([] { SaveData::resetGrade(2); });
    // The 334 record keys, plus the four values of the single card saved for grade 2.
    ASSERT_EQ(written.size(), 334u + 4u);
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 334), gradeRecordKeys(2))
        << "the record keys first, in their order";
    // The card's keys come in alphabetical order, not in the order they were saved above.
    EXPECT_EQ(std::vector<std::string>(written.begin() + 334, written.end()),
              (std::vector<std::string>{"review2_30_10_box", "review2_30_10_boxday", "review2_30_10_lastmiss",
                                        "review2_30_10_misses"}))
        << "then the grade's remembered misses";
    EXPECT_EQ(SaveData::loadIntf(keys::kReviewBoxFormat, 2, 30, 10), 0);
    EXPECT_EQ(SaveData::loadIntf(keys::kReviewBoxFormat, 1, 30, 10), 2);
    EXPECT_EQ(SaveData::loadIntf(keys::kReviewBoxFormat, 3, 30, 10), 2);
    EXPECT_EQ(SaveData::loadIntf(keys::kAnsweredOnDayFormat, 20185), 1) << "a grade's reset keeps the day counts";

    SaveData::resetAllGrades();
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    // Goes through the keys themselves, since a card set to 0 would read the same as one that is
    // gone. Here the keys must have left the store.
    for (const auto& [key, value] : store.all()) {
        EXPECT_NE(key.rfind("review1_", 0), 0u) << key;
        EXPECT_NE(key.rfind("review3_", 0), 0u) << key;
        EXPECT_NE(key.rfind("answeredOnDay", 0), 0u) << key;
    }
    EXPECT_EQ(SaveData::loadInt(keys::kReviewPlay), 1) << "not a remembered miss, though its name starts alike";
    EXPECT_EQ(SaveData::loadInt(keys::kGentleMode), 1);
}

TEST_F(SaveDataTest, AResetCutShortByAKillErasesNothing) {
    for (int g = 1; g <= 6; ++g) fillGrade(g);
    // Closed before the fork, so the child opens the store for itself instead of sharing an open
    // one with its parent.
    store.close();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        store.open(dir.path());
        int n = 0;
        store.setWriteObserver([&](const std::string&, const eng::UserStore::Value&) {
            // Two grades take 2 x 334 = 668 writes, so the 1000th falls in grade 3. SIGKILL cannot
            // be caught, so the child gets no chance to commit or clean up.
            if (++n == 1000) ::kill(::getpid(), SIGKILL); // mid-way through grade 3
        });
        SaveData::resetAllGrades();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that finished the reset would exit normally, and the test would prove nothing about
    // a cut.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(store.open(dir.path()));
    // Grades 1 and 2 were already written when the child died, yet they must still read 1: the
    // reset of all six grades is kept as a whole or not at all.
    for (int g = 1; g <= 6; ++g)
        for (const auto& k : gradeRecordKeys(g)) ASSERT_EQ(SaveData::loadInt(k.c_str()), 1) << k;
}

} // namespace
