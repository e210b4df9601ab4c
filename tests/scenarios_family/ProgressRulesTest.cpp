// The colour rule of the progress picture, the chart's days, the grid and child names.

#include <gtest/gtest.h>

#include "engine/platform/Calendar.h"
#include "game/family/ChildName.h"
#include "game/progress/GradeKanji.h"
#include "game/progress/ProgressRules.h"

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
        // Review records, where the store has them, decide over the flags.
        {"review box 4", {false, 0, false, 4, false}, M::Learned},
        {"review box 2, cleared, drill 3", {true, 3, true, 2, false}, M::ReadRight},
        {"review box 1, not cleared", {false, 0, false, 1, false}, M::Met},
        {"recent miss beats a cleared flag", {true, 3, true, 4, true}, M::Missed},
    };
    for (const WordCase& c : cases) EXPECT_EQ(wordMastery(c.evidence), c.want) << c.what;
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
    ASSERT_TRUE(eng::Calendar::parse("2024-03-05", today));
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

TEST(ProgressRules, CalendarDatesRoundTrip) {
    const struct {
        const char* text;
        bool ok;
        int day;
    } cases[] = {
        {"1970-01-01", true, 0}, {"2024-04-01", true, 19814}, {"2000-02-29", true, 11016},
        {"2023-02-29", false, 0}, {"2024-13-01", false, 0}, {"2024-4-1", false, 0}, {"yesterday", false, 0},
        {"2024-04-01x", false, 0},
    };
    for (const auto& c : cases) {
        int day = -1;
        EXPECT_EQ(eng::Calendar::parse(c.text, day), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(day, c.day) << c.text;
        }
    }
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

} // namespace
} // namespace yomineko
