// The colour rule of the progress picture, the chart's days, the grid, child names and the
// parents' line about the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/platform/Calendar.h"
#include "game/family/ChildName.h"
#include "game/family/DeviceNote.h"
#include "game/progress/GradeKanji.h"
#include "game/progress/ProgressRules.h"
#include "game/review/ReviewBook.h"

namespace yomineko {
namespace {

using M = Mastery;

// A row of the table below. The text in what is printed when the row fails, so it has to tell the
// rows apart.
struct WordCase {
    const char* what;
    WordEvidence evidence;
    Mastery want;
};

// Every state from what the store holds: {cleared, drill finished, review box}.
TEST(ProgressRules, WordMasteryFromTheStore) {
    // The three evidence fields are filled by position, so reordering them in WordEvidence would
    // change the meaning of each row without a compile error where the types still fit. The box
    // outranks the two flags: {true, true, 1} is Missed although the word was cleared, and {false,
    // false, 6} is Learned without a clear.
    const WordCase cases[] = {
        {"untouched drill", {false, false, 0}, M::NotMet},
        {"drill left after three questions, word never shown", {false, false, 0}, M::NotMet},
        {"skipped in a finished drill: shown, not a miss", {false, true, 0}, M::Met},
        {"cleared in an unfinished drill", {true, false, 0}, M::ReadRight},
        {"cleared, drill stamped", {true, true, 0}, M::ReadRight},
        {"missed today, a live card", {false, false, 1}, M::Missed},
        {"missed, then read right in a drill: the review still brings it back", {true, true, 1}, M::Missed},
        {"in the last review box, not yet learned", {true, true, 5}, M::Missed},
        {"left the last review box", {true, true, 6}, M::Learned},
        {"left the last review box, drill never finished", {false, false, 6}, M::Learned},
    };
    for (const WordCase& c : cases) EXPECT_EQ(wordMastery(c.evidence), c.want) << c.what;
}

// A word's way from a miss to learned: live through boxes 1-5 whatever the days since the
// miss, learned once the fifth review clear moves it past the last box.
TEST(ProgressRules, AMissedWordStaysMissedUntilItLeavesTheLastBox) {
    // The empty card stands for a word never missed before; day numbers are plain day counts.
    review::Card card = review::afterMiss({}, 20100);
    // The loop ends only because a review clear raises the box. With reviews 20 days apart the
    // clears fall on days 20101, 20121, 20141, 20161 and 20181, and the last takes the card from
    // box 5 to the learned box.
    for (int reviewDay = 20101; card.box < review::kLearnedBox; reviewDay += 20) {
        EXPECT_EQ(wordMastery({true, true, card.box}), M::Missed) << "box " << card.box;
        card = review::afterReviewClear(card, reviewDay);
    }
    EXPECT_EQ(wordMastery({true, true, card.box}), M::Learned);
}

TEST(ProgressRules, KanjiMasteryFromItsWords) {
    // The rows fix an order of precedence: one Missed word decides the kanji whatever the others
    // are, Learned needs all words learned, and one learned word among unmet ones counts as
    // ReadRight. An empty list is NotMet, not Learned, although no word in it is unlearned.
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
    // Stops here on a wrong size, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(days.size(), 14u);
    // Both ends count: 14 days ending on March 5 start 13 days earlier, on February 21.
    EXPECT_EQ(days.front().day, today - 13);
    EXPECT_EQ(days.back().day, today);
    std::vector<std::string> labels;
    for (const auto& d : days) labels.push_back(d.label);
    // 2024 is a leap year: February has 29 days.
    const std::vector<std::string> want = {"2/21", "22", "23", "24", "25", "26", "27",
                                           "28",   "29", "3/1", "2", "3", "4", "5"};
    // Nine bars from 2/21 to 29 and five from 3/1 to 5 make the 14. A common-year February would
    // drop the 29 and shift the start.
    EXPECT_EQ(labels, want);
}

TEST(ProgressRules, GridColumnsGiveTheLargestSquareTiles) {
    // With 13 columns, 160 tiles need 13 rows and the side is min(308/13, 302/13) = 23.2. Twelve
    // columns need 14 rows (21.6) and fourteen are limited by the width (22.0), so both neighbours
    // are smaller.
    EXPECT_EQ(gridColumns(160, 308, 302), 13);  // 640x960: 13 x 13 tiles of 23.2 points
    // Two columns give two rows of side 50; three would still need two rows, at side 33.3.
    EXPECT_EQ(gridColumns(4, 100, 100), 2);
    EXPECT_EQ(gridColumns(3, 300, 100), 3);
    // An empty grid has one column, not zero.
    EXPECT_EQ(gridColumns(0, 100, 100), 1);
}

TEST(ProgressRules, ATilePageHoldsWholeRowsOfTilesNoSmallerThanAFinger) {
    // Where the tiles need more than one page, as many columns and rows as fit at side 44 are
    // taken, then the side grows to fill the tighter direction: 258 x 160 holds 5 x 3, and
    // min(258/5, 160/3) = 51.6. Ten tiles fit one page, so 4 x 3 at min(77, 68) = 68 is chosen
    // instead.
    const struct {
        int count;
        float width, height;
        int columns, rows;
        float tile;
    } cases[] = {
        {202, 308, 204, 7, 4, 44.f},        // 640x960: 28 a page
        {202, 258, 160, 5, 3, 51.6f},       // 1080x1920: the width sets the side, 15 a page
        {202, 209.5f, 138, 4, 3, 46.f},     // 1080x2340: the height sets it
        {202, 308, 43, 7, 1, 44.f},         // not even a row fits: one row all the same
        {10, 308, 204, 4, 3, 68.f},         // one page: the largest tiles that hold them
        {0, 308, 204, 7, 4, 44.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The last argument is the smallest side a tile may have.
        const TileGrid g = tileGrid(c.count, c.width, c.height, 44.f);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_NEAR(g.tile, c.tile, 0.01f);
        EXPECT_LE(g.columns * g.tile, std::max(c.width, 44.f) + 0.01f);
        // The limit is raised to 44 because a page 43 high still gets one row of full-size tiles,
        // which stands one point over it.
        EXPECT_LE(g.rows * g.tile, std::max(c.height, 44.f) + 0.01f);
    }
}

TEST(ProgressRules, KanjiOfAWordSkipsKanaAndRepeats) {
    EXPECT_EQ(kanjiOf("行く"), (std::vector<std::string>{"行"}));
    // The repeat mark is not counted as a kanji, and the second 人 is dropped; the first appearance
    // sets the order.
    EXPECT_EQ(kanjiOf("人々と人"), (std::vector<std::string>{"人"}));
    EXPECT_EQ(kanjiOf("明日"), (std::vector<std::string>{"明", "日"}));
    // The length is passed explicitly: these are the first two bytes of a three-byte character,
    // which must neither be returned nor read past.
    EXPECT_TRUE(kanjiOf(std::string("\xE6\x98", 2)).empty()); // a cut-off character
}

TEST(ChildName, KeepsWholeValidPrintableCharactersUpToTheLimit) {
    // The broken UTF-8 row joins two strings because a b directly after \x81 would be read as one
    // more hex digit of the escape. The last row starts with nine kana and has room for one of the
    // three typed, ten characters in 30 bytes.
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
    // The whole character goes, three bytes here; removing one byte would leave broken UTF-8 in
    // the name.
    EXPECT_EQ(eraseLastChar("はな"), "は");
    EXPECT_EQ(eraseLastChar("a"), "");
    // Erasing in an empty name is allowed and leaves it empty.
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
    // Unknown storage gives no note even when an install is on offer, so nothing is promised
    // before the browser has answered. None and Installed read alike in both storage states; the
    // install hint is added just for Prompt and HomeScreen.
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
        // A fresh state for each row, so the fields not set here keep their defaults.
        State state;
        state.storage = c.storage;
        state.install = c.install;
        EXPECT_EQ(deviceNoteText(state), c.note) << static_cast<int>(c.storage) << " " << static_cast<int>(c.install);
    }
}

} // namespace
} // namespace yomineko
