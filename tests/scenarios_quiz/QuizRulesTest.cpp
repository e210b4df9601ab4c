// The quiz's rules that need no screen: the choice-order table, cutting texts into
// characters, record fields and playability, question order, stamps and the score line.

#include "game/quiz/QuizRules.h"

#include <algorithm>
#include <map>
#include <numeric>

#include <gtest/gtest.h>

#include "game/quiz/ScoreLayout.h"

namespace yomineko::quiz {
namespace {

// Ten sorted entries equal 0 to 9 only when none is missing and none repeats. A repeated index
// would put one choice on two fish and leave another off the screen.
TEST(ChoiceOrder, EveryRowIsAPermutationOfTheTenChoices) {
    for (int row = 0; row < kChoiceRows; ++row) {
        std::vector<int> seen;
        for (int p = 0; p < kFishPerQuestion; ++p) seen.push_back(choiceIndex(row, p));
        std::sort(seen.begin(), seen.end());
        std::vector<int> expected(10);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(seen, expected) << "row " << row;
    }
}

// Pins single entries, because two values swapped within a row would still pass the permutation
// test. {19, 9} is the last entry of the table.
TEST(ChoiceOrder, KnownEntriesIncludingTheSettledRow15) {
    struct Case { int row, pos, value; };
    const Case cases[] = {{0, 0, 2}, {19, 9, 4}, {12, 0, 0}, {15, 4, 8}, {15, 8, 9}, {15, 9, 3}, {7, 3, 0}};
    for (const auto& c : cases) EXPECT_EQ(choiceIndex(c.row, c.pos), c.value) << c.row << "," << c.pos;
}

// Row 20 and position 10 are the first ones past the end. The 0 returned is also a valid choice,
// so a caller cannot tell a bad index from it.
TEST(ChoiceOrder, OutOfRangeGivesTheFirstChoice) {
    EXPECT_EQ(choiceIndex(-1, 0), 0);
    EXPECT_EQ(choiceIndex(20, 0), 0);
    EXPECT_EQ(choiceIndex(0, 10), 0);
}

// The first byte of a character says how many bytes to take: "か" starts with E3 and takes three,
// "é" two, an emoji four. When the text ends early the piece is whatever is left, so nothing is
// read past the end, and joining the pieces always gives these texts back.
TEST(EachChar, CutsByLeadByte) {
    struct Case { std::string text; std::vector<std::string> chars; };
    const Case cases[] = {
        {"かんじ", {"か", "ん", "じ"}},
        {"abc", {"a", "b", "c"}},
        {"", {}},
        {"aé", {"a", "é"}},                                  // two-byte character
        {"a😀b", {"a", "😀", "b"}},                           // four-byte character
        {"か\xE3", {"か", "\xE3"}},                           // cut short at the end
        {"\x80z", {"\x80z"}},                                 // stray continuation byte takes two
    };
    for (const auto& c : cases) EXPECT_EQ(eachChar(c.text), c.chars) << c.text;
}

// The number is drill * 10 - question + 1: drill 3 uses records 30 down to 21, its first question
// reading record 30.
TEST(RecordKey, CountsDownWithinTheDrill) {
    EXPECT_EQ(recordNumber(1, 1), 10);
    EXPECT_EQ(recordNumber(1, 10), 1);
    EXPECT_EQ(recordNumber(3, 1), 30);
    EXPECT_EQ(recordNumber(3, 10), 21);
    EXPECT_EQ(recordNumber(30, 1), 300);
}

// A field ends at a comma or at the end of the text, but an empty remainder is no field. So
// "a,b,c,d," gives four fields, "a,,c,d" keeps its empty second one and the empty text gives none.
TEST(RecordFields, CommasEndFields) {
    struct Case { std::string value; std::vector<std::string> fields; };
    const Case cases[] = {
        {"a,b,c,d", {"a", "b", "c", "d"}},
        {"a,b,c,d,", {"a", "b", "c", "d"}},      // trailing comma starts no field
        {"a,,c,d", {"a", "", "c", "d"}},         // two commas: an empty field
        {"a,b,c,d,e", {"a", "b", "c", "d", "e"}},
        {"a", {"a"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(recordFields(c.value), c.fields) << c.value;
}

// An empty result means playable. A record needs a reading and at least ten choices, and each
// character of the reading must be among the first ten choices, since only those get a fish. With
// the reading もと, a と in tenth place is enough; in eleventh place it is not.
TEST(RecordProblem, NamesWhatMakesARecordUnplayable) {
    struct Case { const char* value; bool playable; };
    const Case cases[] = {
        {"本,もと,みめむもつまとどてち,origin", true},
        {"本,もと,みめむもつまとどてち", true},               // no second line is fine
        {"本,もも,みめむもつまとどてち,x", true},             // a repeated character needs one fish
        {nullptr, false},
        {"本", false},
        {"本,,みめむもつまとどてち,x", false},                // empty reading
        {"本,もと,みめむもつまとど,x", false},                // nine choices
        {"本,もと,みめむもつまどてちと,x", true},             // the tenth choice is on a fish
        {"本,もと,みめむもつまどてちおと,x", false},          // the eleventh is never shown
        {"本,もと", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordProblem(c.value).empty(), c.playable) << (c.value ? c.value : "(null)");
}

// Walks from start to the first question whose flag is 0 and counts the flags equal to 1 on the
// way. With 1, 2 and 4 cleared, starting at 1 stops at 3 having counted 2. The result 11 means
// that nothing is left to ask.
TEST(NextUncleared, PassesOverClearedQuestionsAndCountsThem) {
    struct Case { std::map<int, int> flags; int start; int next; int counted; };
    const Case cases[] = {
        {{}, 1, 1, 0},
        {{{1, 1}, {2, 1}, {4, 1}}, 1, 3, 2},
        {{{1, 1}, {2, 1}, {4, 1}}, 4, 5, 1},
        {{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}, 1, 11, 10},
        {{{1, 7}}, 1, 2, 0},          // an unexpected value is passed over uncounted
        {{}, 11, 11, 0},
    };
    for (const auto& c : cases) {
        int counted = 0;
        // A question without an entry reads as 0, that is, not cleared.
        auto flag = [&](int q) { auto it = c.flags.find(q); return it == c.flags.end() ? 0 : it->second; };
        EXPECT_EQ(nextUncleared(c.start, flag, counted), c.next);
        EXPECT_EQ(counted, c.counted);
    }
}

// The steps lie between 7 and 8 and between 9 and 10; only a full drill earns stamp 3.
TEST(Stamp, ByClearedQuestions) {
    const std::pair<int, int> cases[] = {{0, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}};
    for (auto [cleared, stamp] : cases) EXPECT_EQ(stampFor(cleared), stamp) << cleared;
}

// Digits 40 x 50 points, the word 80 x 30, all at display scale 0.5 -> 20 x 25 and 40 x 15.
TEST(ScoreLine, LaysOutTheShownPiecesCentredWithoutGaps) {
    const std::array<eng::Size, 4> sizes = {eng::Size(40, 50), eng::Size(40, 50), eng::Size(40, 50), eng::Size(80, 30)};
    struct Case { int score; std::array<bool, 4> shown; float firstX; };
    // The score is the number of cleared questions followed by a fixed zero. Piece 0 appears only
    // for 10 and piece 1 is dropped for 0, so 9 reads "90" and 0 reads "0". The first centre is
    // the middle less half the total width plus half a digit: 100 - 40 + 10 = 70 for 9.
    const Case cases[] = {
        {10, {true, true, true, true}, 100.f - 50.f + 10.f},   // 20 + 20 + 20 + 40 = 100
        {9, {false, true, true, true}, 100.f - 40.f + 10.f},
        {0, {false, false, true, true}, 100.f - 30.f + 10.f},
    };
    for (const auto& c : cases) {
        const auto l = layoutScore(c.score, sizes, 100.f, 300.f, 0.5f);
        EXPECT_EQ(l.shown, c.shown) << c.score;
        // Hidden pieces come first in the row, and the zero at index 2 is shown in each case, so
        // the search below always ends.
        int first = 0;
        while (!l.shown[first]) ++first;
        EXPECT_FLOAT_EQ(l.positions[first].x, c.firstX) << c.score;
        for (int i = first + 1; i < 4; ++i) {
            // Half a piece's displayed width is its width * 0.5 / 2, hence the factor 0.25.
            const float gap = (l.positions[i].x - sizes[i].width * 0.25f) - (l.positions[i - 1].x + sizes[i - 1].width * 0.25f);
            EXPECT_NEAR(gap, 0.f, 1e-4) << c.score << " piece " << i;
        }
        EXPECT_FLOAT_EQ(l.positions[2].y, 300.f);
        // The word stands on the digits' bottom edge: 300 - 12.5 + 7.5.
        EXPECT_FLOAT_EQ(l.positions[3].y, 295.f);
        // Checks the centring again from the outer edges, this time without relying on firstX.
        const float left = l.positions[first].x - sizes[first].width * 0.25f;
        const float right = l.positions[3].x + sizes[3].width * 0.25f;
        EXPECT_FLOAT_EQ((left + right) / 2.f, 100.f) << c.score;
    }
}

} // namespace
} // namespace yomineko::quiz
