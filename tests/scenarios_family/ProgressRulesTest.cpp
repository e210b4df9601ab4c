// The colour rule of the progress picture, the chart's days, the grid, child names and the
// parents' line about the device.

#include <gtest/gtest.h>

#include "engine/platform/Calendar.h"
#include "game/family/ChildName.h"
#include "game/family/DeviceNote.h"
#include "game/progress/GradeKanji.h"
#include "game/progress/ProgressRules.h"
#include "game/review/ReviewBook.h"

namespace yomineko {
namespace {

using M = Mastery;

struct WordCase {
    const char* what;
    WordEvidence evidence;
    Mastery want;
};

TEST(ProgressRules, WordMasteryFromTheStore) {
    const WordCase cases[] = {
        {"untouched drill", {false, 0, false}, M::NotMet},
        {"drill started, word not yet asked", {false, 0, true}, M::Met},
        {"cleared in an unfinished drill", {true, 0, true}, M::ReadRight},
        {"cleared, drill stamped 2", {true, 2, true}, M::ReadRight},
        {"cleared, drill stamped 3", {true, 3, true}, M::Learned},
        {"left unread by a finished drill", {false, 1, true}, M::Missed},
        // The remembered misses decide over the flags.
        {"past the last review box", {false, 0, false, 6, false}, M::Learned},
        {"past the last review box, drill stamped 3", {true, 3, true, 6, false}, M::Learned},
        {"review box 5 is not yet learned", {true, 0, true, 5, false}, M::ReadRight},
        {"once missed, cleared, drill 3: not learned before box 6", {true, 3, true, 2, false}, M::ReadRight},
        {"missed long ago, never read right", {false, 0, false, 1, false}, M::Met},
        {"missed long ago, a finished drill left it unread", {false, 2, true, 1, false}, M::Missed},
        {"recent miss beats a cleared flag in a drill stamped 3", {true, 3, true, 1, true}, M::Missed},
        {"recent miss, then read right in a review", {true, 1, true, 2, true}, M::Missed},
    };
    for (const WordCase& c : cases) EXPECT_EQ(wordMastery(c.evidence), c.want) << c.what;
}

TEST(ProgressRules, AMissIsRecentForTwoWeeksWhileTheWordIsInABox) {
    constexpr int kToday = 20185;
    const struct {
        const char* what;
        review::Card card;   // misses, last miss day, box, box day
        bool want;
    } cases[] = {
        {"never missed", {0, 0, 0, 0}, false},
        {"missed today", {1, kToday, 1, kToday}, true},
        {"missed 13 days ago, in box 4", {1, kToday - 13, 4, kToday - 6}, true},
        {"missed 14 days ago", {2, kToday - 14, 1, kToday - 14}, false},
        {"missed 40 days ago, in box 5", {1, kToday - 40, 5, kToday - 9}, false},
        {"learned since", {3, kToday - 2, 6, kToday}, false},
        {"missed on a later day (the clock set back)", {1, kToday + 3, 1, kToday + 3}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(missedRecently(c.card, kToday), c.want) << c.what;
}

TEST(ProgressRules, KanjiMasteryFromItsWords) {
    const struct {
        std::vector<Mastery> words;
        Mastery want;
    } cases[] = {
        {{}, M::NotMet},
        {{M::NotMet, M::NotMet}, M::NotMet},
        {{M::NotMet, M::Met}, M::Met},
        {{M::Met, M::ReadRight}, M::ReadRight},
        {{M::Learned, M::NotMet}, M::ReadRight},
        {{M::Learned, M::Learned}, M::Learned},
        {{M::Learned, M::Missed}, M::Missed},
        {{M::ReadRight, M::Missed, M::Learned}, M::Missed},
    };
    for (const auto& c : cases) EXPECT_EQ(kanjiMastery(c.words), c.want);
}

TEST(ProgressRules, ChartDaysLabelTheFirstBarAndEveryFirstOfAMonth) {
    int today = 0;
    ASSERT_TRUE(eng::Calendar::parseDate("2024-03-05", today));
    const auto days = chartDays(today, 14);
    ASSERT_EQ(days.size(), 14u);
    EXPECT_EQ(days.front().day, today - 13);
    EXPECT_EQ(days.back().day, today);
    std::vector<std::string> labels;
    for (const auto& d : days) labels.push_back(d.label);
    // 2024 is a leap year: February has 29 days.
    const std::vector<std::string> want = {"2/21", "22", "23", "24", "25", "26", "27",
                                           "28",   "29", "3/1", "2", "3", "4", "5"};
    EXPECT_EQ(labels, want);
}

TEST(ProgressRules, GridColumnsGiveTheLargestSquareTiles) {
    EXPECT_EQ(gridColumns(160, 308, 302), 13);  // 640x960: 13 x 13 tiles of 23.2 points
    EXPECT_EQ(gridColumns(4, 100, 100), 2);
    EXPECT_EQ(gridColumns(3, 300, 100), 3);
    EXPECT_EQ(gridColumns(0, 100, 100), 1);
}

TEST(ProgressRules, KanjiOfAWordSkipsKanaAndRepeats) {
    EXPECT_EQ(kanjiOf("行く"), (std::vector<std::string>{"行"}));
    EXPECT_EQ(kanjiOf("人々と人"), (std::vector<std::string>{"人"}));
    EXPECT_EQ(kanjiOf("明日"), (std::vector<std::string>{"明", "日"}));
    EXPECT_TRUE(kanjiOf(std::string("\xE6\x98", 2)).empty()); // a cut-off character
}

TEST(ChildName, KeepsWholeValidPrintableCharactersUpToTheLimit) {
    const struct {
        const char* name;
        std::string before, typed, want;
    } cases[] = {
        {"ascii", "", "Hana", "Hana"},
        {"kana", "は", "な", "はな"},
        {"control characters dropped", "", "a\nb\tc\x7f", "abc"},
        {"broken UTF-8 dropped", "", std::string("a\xE3\x81") + "b", "ab"},
        {"overlong form dropped", "", "\xC0\xAF" "x", "x"},
        {"surrogate dropped", "", "\xED\xA0\x80" "y", "y"},
        {"limit of ten", "", "abcdefghijklmnop", "abcdefghij"},
        {"limit counts characters, not bytes", "あいうえおかきくけ", "こさし", "あいうえおかきくけこ"},
    };
    for (const auto& c : cases) EXPECT_EQ(appendToName(c.before, c.typed), c.want) << c.name;
    EXPECT_EQ(eraseLastChar("はな"), "は");
    EXPECT_EQ(eraseLastChar("a"), "");
    EXPECT_EQ(eraseLastChar(""), "");
}

TEST(DeviceNote, SaysWhetherProgressIsKeptAndHowToInstall) {
    using State = HostBridge::DeviceState;
    using Storage = State::Storage;
    using Install = State::Install;
    const std::string kept = "Progress is kept on this device";
    const std::string mayClear = "The browser may clear progress: ";
    struct Case {
        Storage storage;
        Install install;
        std::string note;
    };
    const Case cases[] = {
        {Storage::Unknown, Install::Prompt, ""},
        {Storage::Kept, Install::None, kept},
        {Storage::Kept, Install::Installed, kept},
        {Storage::Kept, Install::Prompt, kept + " (install: the browser's menu)"},
        {Storage::Kept, Install::HomeScreen, kept + " (install: Share > Add to Home Screen)"},
        {Storage::MayClear, Install::None, mayClear + "install the game or make a backup"},
        {Storage::MayClear, Install::Installed, mayClear + "install the game or make a backup"},
        {Storage::MayClear, Install::Prompt, mayClear + "install the game (the browser's menu) or make a backup"},
        {Storage::MayClear, Install::HomeScreen, mayClear + "Share > Add to Home Screen, or make a backup"},
    };
    for (const Case& c : cases) {
        State state;
        state.storage = c.storage;
        state.install = c.install;
        EXPECT_EQ(deviceNoteText(state), c.note) << static_cast<int>(c.storage) << " " << static_cast<int>(c.install);
    }
}

} // namespace
} // namespace yomineko
