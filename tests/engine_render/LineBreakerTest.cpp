/*
 * Checks the line breaker alone, with no font or rendering, by feeding it text and made-up
 * character widths. The helpers decode UTF-8 to code points, give each one a width, call wrap and
 * turn the returned index ranges back into strings, which the case tables list as expected lines.
 * Separate tests cover empty text, unusable widths and the rules that must hold for each line at a
 * range of widths.
 */
#include "engine/scene/LineBreaker.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The lead byte gives the length and the top bits, and each following byte adds six more. The
// bytes E3 81 82 give 3, 1 and 2, which join to U+3042. Input must be well-formed UTF-8, as the
// following bytes are taken on the lead byte's word.
std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The inverse of decode: U+3042 takes the three-byte branch and comes back as E3 81 82.
std::string encode(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    return out;
}

// Widths like a Japanese font's: full-width characters one em, Latin letters half an em,
// a space 0.3 em.
std::vector<float> measure(const std::u32string& text, float fontSize) {
    // One width for each code point, in the same order, because wrap pairs the two by index. At 20
    // points a space is 6, a Latin letter 10 and a kana 20.
    std::vector<float> w;
    for (char32_t c : text) w.push_back(c == U' ' ? 0.3f * fontSize : c < 0x80 ? 0.5f * fontSize : fontSize);
    return w;
}

std::vector<std::string> wrap(const std::string& utf8, float fontSize, float width) {
    std::u32string text = decode(utf8);
    std::vector<std::string> lines;
    // Each range is half open. Spaces dropped at a break lie outside the ranges and so never reach
    // the strings.
    for (const auto& l : eng::LineBreaker::wrap(text, measure(text, fontSize), width))
        lines.push_back(encode(text.substr(l.begin, l.end - l.begin)));
    return lines;
}

struct Case {
    const char* why;
    std::string text;
    float fontSize;
    float width; // points
    std::vector<std::string> lines;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its reason in
// words.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.why; }

class Wrapping : public ::testing::TestWithParam<Case> {};

TEST_P(Wrapping, BreaksWhereTheRulesSay) {
    const Case& c = GetParam();
    EXPECT_EQ(wrap(c.text, c.fontSize, c.width), c.lines) << c.why;
}

// The web notice shows how close the limits are: "Play" is 4 * 14 = 56 points and ストアに 4 * 28 =
// 112, together 168. That fits in 170 but not in 160, where に moves to the next line.
const Case kPhraseCases[] = {
    {"dialog message: after the particle, not inside the verb", "記録を消しますか？", 23, 172, {"記録を", "消しますか？"}},
    {"dialog message on a narrow screen", "記録を消しますか？", 18, 124, {"記録を", "消しますか？"}},
    {"three short lines: the verb has no phrase break, so it splits by character", "記録を消しますか？", 18, 70,
     {"記録を", "消しま", "すか？"}},
    {"web notice with room for two lines: after に", "Playストアにジャンプしました", 28, 230,
     {"Playストアに", "ジャンプしました"}},
    {"web notice in three lines: ジャンプ stays whole, the script change breaks it from しました",
     "Playストアにジャンプしました", 28, 170, {"Playストアに", "ジャンプ", "しました"}},
    {"web notice narrower: when に no longer fits, script changes are the breaks", "Playストアにジャンプしました", 28,
     160, {"Playストア", "にジャンプ", "しました"}},
    {"after the comma", "ねこが、さかなをたべた", 20, 200, {"ねこが、", "さかなをたべた"}},
    {"a phrase break that would leave the line a third full is not taken", "もう一度やってみようね", 20, 120,
     {"もう一度やっ", "てみようね"}},
    {"text that fits stays on one line", "その調子だにゃ！", 23, 300, {"その調子だにゃ！"}},
    {"no width: one line", "記録を消しますか？", 23, 0, {"記録を消しますか？"}},
};
INSTANTIATE_TEST_SUITE_P(Phrases, Wrapping, ::testing::ValuesIn(kPhraseCases));

// In the first row "Opened the Play Store" is 180 points of letters and 18 of spaces, 198 in all,
// and would fit in 200. It would leave "page." alone, so the break comes earlier and gives lines
// of 142 and 106 points.
const Case kLatinCases[] = {
    {"words stay whole, the two lines evened out", "Opened the Play Store page.", 20, 200,
     {"Opened the Play", "Store page."}},
    {"one word a line when nothing more fits", "Opened Play Store page.", 20, 60, {"Opened", "Play", "Store", "page."}},
    {"a word wider than the line stands alone and overflows", "Supercalifragilistic cat", 20, 60,
     {"Supercalifragilistic", "cat"}},
    {"spaces at line edges are dropped", "  Tap   the fish  ", 20, 40, {"Tap", "the", "fish"}},
    {"a Latin word inside Japanese text is not split", "これはYominekoです", 20, 120, {"これは", "Yominekoです"}},
};
INSTANTIATE_TEST_SUITE_P(Latin, Wrapping, ::testing::ValuesIn(kLatinCases));

// The last row has 13 characters, 260 points. Filling the first line to 240 would strand one mark,
// so the text is split 6 and 7; text needing three lines, as in the first row, is filled line by
// line.
const Case kNoGoodBreakCases[] = {
    {"all hiragana: filled to the width", "ひらがなだけのながいぶん", 20, 100, {"ひらがなだ", "けのながい", "ぶん"}},
    {"all kanji: filled to the width, already even", "漢字検定試験問題集", 20, 100, {"漢字検定試", "験問題集"}},
    {"all hiragana in two lines: evened out", "きょうはいいてんきですね！", 20, 240,
     {"きょうはいい", "てんきですね！"}},
};
INSTANTIATE_TEST_SUITE_P(NoGoodBreak, Wrapping, ::testing::ValuesIn(kNoGoodBreakCases));

// Rules about which marks may stand at a line's edge. In the first row eight characters take 160
// points in a width of 140, because the closing 。 may hang over by its own 20. In the second,
// three characters fit, but breaking there would put ー first, so パ moves down with it.
const Case kKinsokuCases[] = {
    {"。 hangs past the width rather than start a line", "ねこがすきです。いぬも", 20, 140,
     {"ねこがすきです。", "いぬも"}},
    {"ー never starts a line: the character before it moves down", "スーパーマーケット", 20, 60,
     {"スー", "パー", "マー", "ケット"}},
    {"small kana never start a line", "しゅっしゃしょ", 20, 40, {"しゅっ", "しゃ", "しょ"}},
    {"？ never starts a line", "これはなにかな？", 20, 140, {"これはな", "にかな？"}},
    {"「 never ends a line and 」 never starts one", "ねこは「にゃあ」となく", 20, 100,
     {"ねこは", "「にゃあ」", "となく"}},
    {"（ never ends a line", "ねこ（たま）です", 20, 80, {"ねこ", "（たま）", "です"}},
};
INSTANTIATE_TEST_SUITE_P(Kinsoku, Wrapping, ::testing::ValuesIn(kKinsokuCases));

TEST(LineBreaker, EmptyTextHasNoLines) { EXPECT_TRUE(eng::LineBreaker::wrap(U"", {}, 100).empty()); }

TEST(LineBreaker, MissingOrBadWidthsDoNotBreakTheLayout) {
    // Fewer widths than characters, and widths that are not numbers, count as zero.
    auto lines = eng::LineBreaker::wrap(U"ねこねこねこ", {20.f, std::nanf(""), -5.f}, 30);
    // Whatever the breaks, the ranges must start at the first character and end after the sixth,
    // though only one of the given widths is a positive number.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().begin, 0u);
    EXPECT_EQ(lines.back().end, 6u);
}

// Widths at which every line can obey the rules (no chain of marks wider than a line).
TEST(LineBreaker, EveryLineFitsAndNoLineStartsWithAForbiddenMark) {
    const std::string text = "ながいぶんしょうは、なんぎょうにもわかれて「まんなか」にそろうにゃ！つぎもがんばろうね。";
    std::u32string chars = decode(text);
    std::vector<float> w = measure(chars, 20);
    for (float width : {60.f, 70.f, 85.f, 100.f, 150.f, 230.f}) {
        auto lines = eng::LineBreaker::wrap(chars, w, width);
        // Where the next line has to begin. The text has no spaces to drop, so the ranges must
        // join without gaps.
        size_t next = 0;
        for (const auto& l : lines) {
            SCOPED_TRACE(encode(chars.substr(l.begin, l.end - l.begin)) + " at width " + std::to_string(width));
            EXPECT_EQ(l.begin, next); // nothing lost or repeated
            next = l.end;
            // Fatal, because the checks below index the first and last character of the range and
            // need it not to be empty.
            ASSERT_LT(l.begin, l.end);
            EXPECT_FALSE(eng::LineBreaker::noLineStart(chars[l.begin]));
            EXPECT_FALSE(eng::LineBreaker::noLineEnd(chars[l.end - 1]));
            float sum = 0;
            for (size_t i = l.begin; i < l.end; ++i) sum += w[i];
            // A closing 、 or 。 may hang, so its 20 points are taken off the sum: three kana and a
            // 。 make 80, which counts as 60 and passes at width 60.
            bool hangs = chars[l.end - 1] == U'、' || chars[l.end - 1] == U'。';
            EXPECT_LE(sum - (hangs ? 20.f : 0.f), width);
        }
        EXPECT_EQ(next, chars.size());
    }
}

} // namespace
