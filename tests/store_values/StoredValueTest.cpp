// Values in the store outside their keys' ranges (a damaged file, an old bug, a hand-edited
// backup): each read as the nearest sound value, logged once, and no arithmetic on it wraps
// (run under UBSan these cases abort on any overflow).

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/UserStore.h"
#include "game/common/KeyRanges.h"
#include "game/common/SaveData.h"
#include "game/family/Family.h"
#include "game/progress/ProgressScene.h"
#include "game/review/ReviewRecords.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/QaSessions.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

// Fixed, not read from a clock. The cases below spell it out in keys and values
// (answeredOnDay20185, lastmiss 20185), so a change here means changing those as well.
constexpr int kToday = 20185; // the QA driver's day (2025-04-07)

std::unique_ptr<qa::QaSession> session(const std::string& dataDir = "") { return builtTreeSession(dataDir); }

// ---------------------------------------------------------------- the ranges

struct RangeCase {
    // The full key as the store spells it, with its numbers filled in, not a pattern such as
    // catstatus%d.
    const char* key;
    int32_t stored;
    int32_t reads;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RangeCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.key << " " << c.stored << " -> " << c.reads; }

class Range : public ::testing::TestWithParam<RangeCase> {};

// Calls the range lookup directly, with no session and no store, so a failure here points at the
// ranges themselves and not at loading or logging.
TEST_P(Range, ReadsAsTheNearestSoundValue) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(keys::soundValue(c.key, c.stored, kToday), c.reads);
}

// Two kinds of repair are pinned. Counts, scores and days go to the edge they passed: a box day of
// 20186 reads as 20185, a score of 91 as 90. Choices and boxes fall back to a fixed value,
// whichever side they left by: boxes 99 and -3 both read as 1, grade 9 as 0. Cases such as box 6,
// box 0 and whereFrom 2 check that sound values, the edges included, come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Keys, Range,
    ::testing::Values(RangeCase{"review1_1_1_boxday", INT_MAX, kToday}, RangeCase{"review1_1_1_boxday", kToday + 1, kToday},
                      RangeCase{"review1_1_1_boxday", -1, 0}, RangeCase{"review1_1_1_boxday", INT_MIN, 0},
                      RangeCase{"review1_1_1_boxday", kToday, kToday}, RangeCase{"review6_30_10_lastmiss", INT_MIN, 0},
                      RangeCase{"review1_1_1_box", 99, 1}, RangeCase{"review1_1_1_box", -3, 1},
                      RangeCase{"review1_1_1_box", 6, 6}, RangeCase{"review1_1_1_box", 0, 0},
                      RangeCase{"review2_3_4_misses", INT_MAX, 1000000}, RangeCase{"answeredOnDay20185", INT_MAX, 1000000},
                      RangeCase{"answeredOnDay20185", -5, 0}, RangeCase{"childActive", INT_MIN, 0},
                      RangeCase{"childNextId", INT_MAX, 0}, RangeCase{"child3_id", INT_MAX, 0},
                      RangeCase{"child2_colour", 7, 0}, RangeCase{"question1-1", 7, 0}, RangeCase{"question1-1", -1, 0},
                      RangeCase{"question6_30_10_is_clear", 2, 1}, RangeCase{"catstatus2", 12, 11},
                      RangeCase{"oldTotalScore3", 91, 90}, RangeCase{"oldtotal3", INT_MIN, 0},
                      RangeCase{"1003isselected", 5, 1}, RangeCase{"selectedGrade", 9, 0}, RangeCase{"selectedDrill", 31, 30},
                      RangeCase{"whereFrom", 4, 0}, RangeCase{"whereFrom", 2, 2},
                      // Not a key of the catalogue: as it is.
                      RangeCase{"question1-1x", INT_MAX, INT_MAX}, RangeCase{"reviewX_box", 99, 99}));

// One sample per kind of key. EXPECT rather than ASSERT lets the loop go on, so one run names all
// the samples that lack a range.
TEST(Range, EveryIntegerKeyOfTheCatalogueHasOne) {
    for (const char* key : {"selectedGrade", "selectedDrill", "whereFrom", "not568", "back", "guide",
                            "question1_2_3_is_clear", "question1-2", "grade1_isclear", "catstatus1", "oldTotalScore1",
                            "oldtotal1", "1000isselected", "answeredOnDay20185", "childCount", "childActive",
                            "childNextId", "child2_id", "child2_colour", "review1_2_3_misses", "review1_2_3_lastmiss",
                            "review1_2_3_box", "review1_2_3_boxday", "reviewPlay", "gentleMode"})
        EXPECT_NE(keys::rangeOf(key), nullptr) << key;
    // A null range is the answer for a key that holds no integer. The same null for an integer key
    // would mean that its stored value goes unchecked.
    EXPECT_EQ(keys::rangeOf("child2_name"), nullptr) << "a text";
}

// ---------------------------------------------------------------- the game on them

// Each: what the store holds, what the player (or the driver) then does, and what must come
// of it. Every one of these wrapped a 32-bit integer before.
struct PlayCase {
    // Becomes part of the gtest name through the lambda at the end of the list, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    // Script commands separated by semicolons, run before act. They put the damaged value in the
    // store; an empty preset must run without an error too.
    const char* preset;
    // Returns false to end the test at once with the session's error, so check runs only on a game
    // that got through the step.
    std::function<bool(qa::QaSession&)> act;
    // Looks at the outcome in the same session, while its store is still open.
    std::function<void(qa::QaSession&)> check;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public ::testing::TestWithParam<PlayCase> {};

TEST_P(OutOfRange, ThePlayGoesOnWithSoundValues) {
    const PlayCase& c = GetParam();
    // Declared before the session so that it is destroyed after it: the folder may go only once
    // the session has let go of the store inside it.
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->ok()) << s->error();
    // The cases call ReviewRecords, SaveData and Family without passing a session, so the session
    // must be up and the preset in its store before act runs.
    ASSERT_TRUE(s->run(c.preset)) << s->error();
    ASSERT_TRUE(c.act(*s)) << s->error();
    c.check(*s);
}

bool script(qa::QaSession& s, const std::string& text) { return s.run(text); }

INSTANTIATE_TEST_SUITE_P(
    Repros, OutOfRange,
    ::testing::Values(
        PlayCase{"boxDayAtIntMaxOnTheDrillMenu",
                 "set review1_1_1_box 1; set review1_1_1_boxday 2147483647; set review1_1_1_misses 1; "
                 "set review1_1_1_lastmiss 20185; set whereFrom 2; set guide 1; set selectedGrade 1",
                 [](qa::QaSession& s) { return script(s, "start menu; wait 2"); },
                 [](qa::QaSession&) {
                     // Put in its box today: due tomorrow, not never.
                     EXPECT_TRUE(ReviewRecords::dueWords(1, kToday).empty());
                     // The stored day 2147483647 reads as 20185 and box 1 waits one day, so the
                     // word is missing from the list for 20185 and in the list for 20186. Adding
                     // the wait to the raw number would overflow.
                     ASSERT_EQ(ReviewRecords::dueWords(1, kToday + 1).size(), 1u);
                 }},
        PlayCase{"missesAtIntMaxThenAMiss", "set review1_1_1_box 1; set review1_1_1_misses 2147483647",
                 [](qa::QaSession& s) {
                     // Called directly, not through a script. The stored 2147483647 reads as
                     // 1000000, which leaves room to count one more.
                     ReviewRecords::recordMiss(1, 1, 1, kToday);
                     return s.ok();
                 },
                 [](qa::QaSession& s) {
                     // s.key gives the number as stored, not the sound reading, so these three
                     // lines look at what recordMiss wrote. The preset sets no lastmiss, so
                     // finding 20185 there shows that the miss was recorded.
                     EXPECT_GT(s.key("review1_1_1_misses"), 0) << "counted on, not wrapped";
                     EXPECT_EQ(s.key("review1_1_1_box"), 1);
                     EXPECT_EQ(s.key("review1_1_1_lastmiss"), kToday);
                 }},
        PlayCase{"lastMissAtIntMinOnTheParentsPicture",
                 "set review1_1_1_box 1; set review1_1_1_misses 1; set review1_1_1_boxday 20185; "
                 "set review1_1_1_lastmiss -2147483648; set question1-1 1",
                 [](qa::QaSession& s) { return s.startScene([] { return ProgressScene::createScene(1); }) && s.run("frames 2"); },
                 [](qa::QaSession& s) { EXPECT_NE(s.runningScene(), nullptr); }},
        PlayCase{"answeredTodayAtIntMaxThenAnAnswer", "set answeredOnDay20185 2147483647",
                 [](qa::QaSession& s) {
                     // The day is part of the key, so the day passed here must be the one in the
                     // preset or the damaged counter is never touched.
                     SaveData::countAnswerToday(kToday);
                     return s.ok();
                 },
                 [](qa::QaSession& s) { EXPECT_GT(s.key("answeredOnDay20185"), 0) << "counted on, not wrapped"; }},
        PlayCase{"childActiveAtIntMinAtLaunch", "set childCount 2; set child2_id 2; set childActive -2147483648",
                 [](qa::QaSession& s) { return script(s, "launch; wait 1"); },
                 [](qa::QaSession&) { EXPECT_EQ(Family::activeSlot(), 0); }},
        PlayCase{"childNextIdAtIntMaxThenAChildAdded", "set childNextId 2147483647",
                 [](qa::QaSession& s) { return script(s, "set whereFrom 2; start main; frames 1") && Family::add("Ken", 1); },
                 [](qa::QaSession&) {
                     // ASSERT, because the next line indexes the second child. The list holds the
                     // child who was there already and then Ken.
                     ASSERT_EQ(Family::children().size(), 2u);
                     const int id = Family::children()[1].id;
                     // The damaged childNextId reads as 0, yet the new child must not be given 0
                     // or 1 as its id.
                     EXPECT_GE(id, 2);
                     // An id of INT_MAX would leave no number above it for the next child.
                     EXPECT_LT(id, INT_MAX);
                     EXPECT_TRUE(Family::switchTo(1));
                 }},
        PlayCase{"theDriverMovedPastTheLastDay", "",
                 [](qa::QaSession& s) { return !script(s, "days 2147483647") && !script(s, "days -2147483648"); },
                 [](qa::QaSession& s) { EXPECT_NE(s.error().find("1970 to 9999"), std::string::npos) << s.error(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- cards due again

struct CardCase {
    const char* name;
    // Written to the store as they stand. The misses and the last miss are the same sound values
    // in each case, so only these two can move the due day.
    int32_t box, boxDay;
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << "box " << c.box << " from day " << c.boxDay; }

class DamagedCard : public ::testing::TestWithParam<CardCase> {};

// Whatever the damage, the card must come back: a wrong box or day may shift the wait but must not
// put the word off for ever.
TEST_P(DamagedCard, IsDueAgainWithinTheLongestWait) {
    const CardCase& c = GetParam();
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set review2_4_5_misses 1; set review2_4_5_lastmiss 20180; set review2_4_5_box " +
                       std::to_string(c.box) + "; set review2_4_5_boxday " + std::to_string(c.boxDay)))
        << s->error();
    // Day 20201. A box day never reads as later than 20185, so a wait of up to 16 days is over by
    // then. Box 3 with day INT_MAX, for instance, counts from 20185.
    const auto due = ReviewRecords::dueWords(2, kToday + 16);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].drill, 4);
    EXPECT_EQ(due[0].question, 5);
    // A negative number here would mean that the card is listed before its day, or that the
    // subtraction wrapped.
    EXPECT_GE(due[0].overdueDays, 0);
}

// The first three cases and the last damage only the day, with a sound box; the other two damage
// only the box, which then reads as 1. Days -40, -2 and INT_MIN all read as 0.
INSTANTIATE_TEST_SUITE_P(Cards, DamagedCard,
                         ::testing::Values(CardCase{"negativeBoxDay", 1, -40}, CardCase{"boxDayIntMax", 3, INT_MAX},
                                           CardCase{"boxDayIntMin", 5, INT_MIN}, CardCase{"box99", 99, 20180},
                                           CardCase{"boxMinus3", -3, 20180}, CardCase{"missedOnTheLastDayOf1969", 1, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutOfRangeLog, SaysSoOncePerKey) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set catstatus5 2147483647"));
    // Starts after the preset, so only lines logged by the reads below are counted. Nothing may
    // read catstatus5 earlier, or its one line would be missed.
    yktest::LogCapture log;
    EXPECT_EQ(SaveData::loadIntf("catstatus%d", 5), 11);
    // The second read must give the same 11 but add no line, which is why exactly one is expected
    // below.
    EXPECT_EQ(SaveData::loadIntf("catstatus%d", 5), 11);
    EXPECT_EQ(log.exactly("catstatus5 holds 2147483647, read as 11"), 1);
    // The raw number stays in the store: the repair is made on each read and is not saved.
    EXPECT_EQ(s->key("catstatus5"), INT_MAX) << "reading writes nothing";
}

} // namespace
} // namespace yomineko::test
